#include "driver/dossier_reading.h"

#include "dossier/end_of_text_advice.h"
#include "dossier/line_end_advice.h"
#include "driver/run_files.h"
#include "files/input_line.h"

namespace tarvek {

DossierCheck checkDossier(FileTable& files, int number) {
  if (files.fileSize(number) <= 2) {
    return {files.wasCreated(number) ? DossierState::createdEmpty : DossierState::tooShort, {}};
  }
  if (files.startsWithLineFeedsOnly(number)) return {DossierState::lineFeedsOnly, {}};
  if (const auto endOfText = files.findEarlyEndOfText(number)) {
    return {DossierState::earlyEndOfText, *endOfText};
  }
  return {};
}

std::string refusalDiagnostic(const DossierCheck& check, std::string_view name,
                              std::string_view directory) {
  const std::string where = directory.empty() ? "the current directory" : std::string(directory);
  const std::string file(name);
  switch (check.state) {
    case DossierState::createdEmpty:
      return file + ": there was no dossier in " + where + "; an empty " + file +
             " was created there: fill it with the dossier, then run again";
    case DossierState::tooShort:
      return file + ": the dossier in " + where + " holds 2 bytes or less: no record to read";
    case DossierState::lineFeedsOnly:
      return lineFeedsOnlyRefusal(file);
    case DossierState::earlyEndOfText:
      return earlyEndOfTextRefusal(file, check.endOfText.line, check.endOfText.offset);
    case DossierState::usable:
      break;
  }
  return {};
}

void readSeparatorLine(FileTable& files, int number, PooledText& line) {
  constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
  files.readLine(number, line);
  // Left in place, the mark would become part of the separator, and later lines without it would
  // not equal it.
  if (line.view().starts_with(utf8ByteOrderMark)) {
    line.assign(line.view().substr(utf8ByteOrderMark.size()));
  }
}

// Reads before it tests for the end, so a call at the end of the input would still scan one line;
// `listFrom` checks for that beforehand. The loop ends through `atEnd`, which the step sets by
// reference.
void scanDossier(FileTable& files, int number, RecordScanner& scanner, StringPool& pool,
                 RunProgress& progress) {
  InputLine line(pool);
  bool atEnd = false;
  while (!atEnd) {
    files.readLine(number, line);
    progress.lineRead();
    progress.handleLine([&] {
      atEnd = files.atEnd(number);
      scanner.scanLine(line, atEnd);
    });
  }
}

std::string lonelySeparatorDiagnostic(std::string_view separatorLine,
                                      const RecordScanner& scanner) {
  // The input's last line always ends a record, so a count of 1 means no separator stood before
  // it. With fewer than two address lines that is an ordinary dossier of one record.
  if (scanner.recordsEnded() != 1 || scanner.addressLines() < 2) return {};
  // A first line is shown in part: enough to recognise it.
  constexpr std::size_t shown = 60;
  const std::string first = separatorLine.size() <= shown
                                ? std::string(separatorLine)
                                : std::string(separatorLine.substr(0, shown)) + "...";
  return std::string(runFile::dossierName) + ": no other line equals its first line \"" + first +
         "\", the separator line, so the whole dossier was read as one record with " +
         std::to_string(scanner.addressLines()) +
         " address lines. The first line separates the records: put a line such as ---- "
         "first, and between the records";
}

// Without a description key only the address key can be missing, as `KeysHeld` then counts the
// other as held. With ORT and NAME both missing, the text reads "ORT" nor the key "NAME". When no
// line had a key of its own there is nothing to compare with, so nothing is said.
std::string missingKeyDiagnostic(const RunSettings& settings, const KeysHeld& keys) {
  if (keys.complete() || keys.keysSeen().empty()) return {};
  std::string missing;
  if (!keys.addressHeld()) missing = "\"" + settings.column + "\"";
  if (!keys.descriptionHeld()) {
    missing += (missing.empty() ? "\"" : " nor the key \"") + settings.name + "\"";
  }
  std::string held;
  for (const Text& key : keys.keysSeen()) held += (held.empty() ? "" : ", ") + key;
  return std::string(runFile::dossierName) + ": no record holds the key " + missing +
         " (keys match without regard to case); " + "the records' keys include " + held;
}

}  // namespace tarvek
