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
  // Every key text ends in ": ", so a line without one carries none.
  const std::size_t colon = firstColonBlank(trimmed);
  if (colon == std::string_view::npos) return;
  const std::string_view value = trimmed.substr(colon + 2);
  // Every key is tested on every line, so one line may set two values; the last line wins.
  if (longitude_.carriedBy(trimmed, colon)) fields_.storedLongitude.assign(value);
  if (latitude_.carriedBy(trimmed, colon)) fields_.storedLatitude.assign(value);
  if (!keys_.description.empty() && description_.carriedBy(trimmed, colon)) {
    // In two steps, so no joined copy is made: the second charge is the larger one, so it fails
    // exactly when the joined text would.
    fields_.description.assign(trimBoth(value));
    fields_.description.append(" ");
  }
  if (address_.carriedBy(trimmed, colon)) fields_.address.assign(trimBoth(value));
  if (geocodedAddress_.carriedBy(trimmed, colon)) fields_.geocodedAddress.assign(trimBoth(value));
}

void RecordScanner::endRecord() {
  if (!fields_.address.empty()) settler_.geocodeRecord(fields_);
  files_.writeLine(runFile::copy, separatorLine_);
  fields_.clear();
}

}  // namespace tarvek
