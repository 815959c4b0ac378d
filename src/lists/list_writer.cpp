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

const Text& ListWriter::compose(std::initializer_list<std::string_view> pieces) {
  line_.clear();
  std::size_t length = 0;
  for (std::string_view piece : pieces) length += piece.size();
  if (length <= maxTextLength) [[likely]] {
    for (std::string_view piece : pieces) line_.append(piece);
  } else {
    // Piece by piece, so the failure names the length at which the line outgrew the limit.
    for (std::string_view piece : pieces) appendText(line_, piece);
  }
  return line_;
}

void ListWriter::writePositionLines(std::string_view accuracy, std::string_view latitude,
                                    std::string_view longitude, std::string_view column,
                                    std::string_view address) {
  files_.writeLine(runFile::copy, compose({"GeoGenauigkeit: ", accuracy}));
  files_.writeLine(runFile::copy, compose({"GeoBreite: ", latitude}));
  files_.writeLine(runFile::copy, compose({"GeoLaenge: ", longitude}));
  files_.writeLine(runFile::copy, compose({"Geo", column, ": ", address}));
}

void ListWriter::writePoiLine(std::string_view longitude, std::string_view latitude,
                              std::string_view description, std::string_view address) {
  // Two pieces, as two texts, but nothing between them: one line per entry.
  files_.writeText(runFile::poiList,
                   compose({longitude, poiCoordinateSuffix(longitude), latitude,
                            poiCoordinateSuffix(latitude), "\""}));
  files_.writeLine(runFile::poiList, compose({description, address, "\""}));
}

void ListWriter::writeBlLine(std::string_view latitude, std::string_view longitude,
                             std::string_view description) {
  files_.writeLine(runFile::blList, compose({"#BL ", latitude, " ", longitude, " ", description}));
}

void ListWriter::writeFailureLine(std::string_view description, std::string_view address,
                                  std::string_view code) {
  files_.writeLine(runFile::failureList,
                   compose({description, "- ", address, " (Koordinaten-Code: ", code, ")"}));
}

}  // namespace tarvek
