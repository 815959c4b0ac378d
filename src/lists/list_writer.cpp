#include "lists/list_writer.h"

#include "driver/run_files.h"

namespace tarvek {

std::string_view poiCoordinateSuffix(std::string_view coordinate) {
  // Appending 0 to "13" would make it 130, and to "1E5" 1E50: only a decimal fraction without
  // an exponent keeps its value.
  // Without a branch per byte: the run's system calls leave little branch history.
  bool point = false;
  bool exponent = false;
  for (char c : coordinate) {
    const char lower = static_cast<char>(c | 0x20);
    point |= c == '.';
    exponent |= lower == 'e' || lower == 'd';
  }
  return point && !exponent ? "0," : ",";
}

void ListWriter::writeJoined(int number, std::initializer_list<std::string_view> pieces,
                             bool lineEnd) {
  // The pieces go straight into the file's buffer; only their joined length is checked.
  checkJoinedLength(pieces);
  files_.writePieces(number, pieces, lineEnd);
}

void ListWriter::writePositionLines(std::string_view accuracy, std::string_view latitude,
                                    std::string_view longitude, std::string_view column,
                                    std::string_view address) {
  writeJoined(runFile::copy, {"GeoGenauigkeit: ", accuracy}, true);
  writeJoined(runFile::copy, {"GeoBreite: ", latitude}, true);
  writeJoined(runFile::copy, {"GeoLaenge: ", longitude}, true);
  writeJoined(runFile::copy, {"Geo", column, ": ", address}, true);
}

void ListWriter::writePoiLine(std::string_view longitude, std::string_view latitude,
                              std::string_view description, std::string_view address) {
  // Two pieces, as two texts, but nothing between them: one line per entry.
  writeJoined(runFile::poiList,
              {longitude, poiCoordinateSuffix(longitude), latitude, poiCoordinateSuffix(latitude),
               "\""},
              false);
  writeJoined(runFile::poiList, {description, address, "\""}, true);
}

void ListWriter::writeBlLine(std::string_view latitude, std::string_view longitude,
                             std::string_view description) {
  writeJoined(runFile::blList, {"#BL ", latitude, " ", longitude, " ", description}, true);
}

void ListWriter::writeFailureLine(std::string_view description, std::string_view address,
                                  std::string_view code) {
  writeJoined(runFile::failureList,
              {description, "- ", address, " (Koordinaten-Code: ", code, ")"}, true);
}

}  // namespace tarvek
