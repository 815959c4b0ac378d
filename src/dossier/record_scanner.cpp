#include "dossier/record_scanner.h"

#include "driver/run_files.h"

namespace tarvek {

RecordScanner::RecordScanner(const RunSettings& settings, std::string_view separatorLine,
                             FileTable& files, RecordSettler& settler, StringPool& pool)
    : separatorLine_(separatorLine), files_(files), settler_(settler), keys_(settings),
      fields_(pool), trimmed_(pool) {}

void RecordScanner::scanLine(std::string_view line, bool atEnd) {
  trimmed_.assign(trimBoth(line));
  const bool isSeparator = trimmed_.view() == separatorLine_;
  if (!isSeparator && !(atEnd && trimmed_.empty())) copyAndCapture(trimmed_);
  if (isSeparator || atEnd) endRecord();
}

void RecordScanner::copyAndCapture(std::string_view trimmed) {
  files_.writeLine(runFile::copy, trimmed);
  // Every key is tested on every line, so one line may set two values; the last line wins.
  if (hasKey(trimmed, longitude_)) fields_.storedLongitude.assign(keyValue(trimmed, longitude_));
  if (hasKey(trimmed, latitude_)) fields_.storedLatitude.assign(keyValue(trimmed, latitude_));
  if (hasKey(trimmed, description_)) {
    // In two steps, so no joined copy is made: the second charge is the larger one, so it fails
    // exactly when the joined text would.
    fields_.description.assign(trimBoth(keyValue(trimmed, description_)));
    fields_.description.append(" ");
  }
  if (hasKey(trimmed, address_)) fields_.address.assign(trimBoth(keyValue(trimmed, address_)));
  if (hasKey(trimmed, geocodedAddress_)) {
    fields_.geocodedAddress.assign(trimBoth(keyValue(trimmed, geocodedAddress_)));
  }
}

void RecordScanner::endRecord() {
  if (!fields_.address.empty()) settler_.geocodeRecord(fields_);
  files_.writeLine(runFile::copy, separatorLine_);
  fields_.clear();
}

}  // namespace tarvek
