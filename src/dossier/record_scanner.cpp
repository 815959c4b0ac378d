#include "dossier/record_scanner.h"

#include "dossier/record_boundary.h"
#include "text/text.h"

namespace tarvek {

RecordScanner::RecordScanner(const RecordKeys& keys, Copy copy, std::string_view separatorLine,
                             FileTable& files, RecordSettler& settler, StringPool& pool)
    : separatorLine_(separatorLine),
      copies_(copy == Copy::toCopyFile),
      files_(files),
      settler_(settler),
      keys_(keys),
      fields_(pool),
      keysHeld_(!keys.description.empty()),
      trimmed_(pool) {}

void RecordScanner::scanLine(std::string_view line, bool atEnd) {
  trimmed_.assign(trimBoth(line));
  const LineRole role = roleOfLine(trimmed_, separatorLine_, atEnd);
  if (role.inRecord) copyAndCapture(trimmed_);
  if (role.endsRecord) endRecord();
}

void RecordScanner::copyAndCapture(std::string_view trimmed) {
  if (copies_) files_.writeLine(copyFile, trimmed);
  // Every key is tested on every line, so one line may set two values; the last line wins.
  const KeyedLine line(trimmed);
  if (longitude_.carriedBy(line)) fields_.storedLongitude.assign(longitude_.valueOf(line));
  if (latitude_.carriedBy(line)) fields_.storedLatitude.assign(latitude_.valueOf(line));
  if (description_.carriedBy(line)) {
    // In two steps, so no joined copy is made: the second charge is the larger one, so it fails
    // exactly when the joined text would.
    fields_.description.assign(trimBoth(description_.valueOf(line)));
    fields_.description.append(" ");
  }
  if (address_.carriedBy(line)) {
    fields_.address.assign(trimBoth(address_.valueOf(line)));
    ++addressLines_;
  }
  if (geocodedAddress_.carriedBy(line)) {
    fields_.geocodedAddress.assign(trimBoth(geocodedAddress_.valueOf(line)));
  }
  // Only until both keys were held, mostly within the first record, and in a call of its own:
  // the line's path keeps nothing of the notes but this test.
  if (!keysHeld_.complete()) [[unlikely]]
    noteKeys(trimmed);
}

void RecordScanner::noteKeys(std::string_view trimmed) {
  const KeyedLine line(trimmed);
  keysHeld_.note(trimmed, address_.carriedBy(line), description_.carriedBy(line));
}

void RecordScanner::endRecord() {
  if (!fields_.address.empty()) settler_.geocodeRecord(fields_);
  if (copies_) files_.writeLine(copyFile, separatorLine_);
  fields_.clear();
  ++recordsEnded_;
}

}  // namespace tarvek
