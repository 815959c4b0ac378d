#include "lists/list_writer.h"

namespace tarvek {

std::string_view poiCoordinateSuffix(std::string_view coordinate) {
  // Appending 0 to "13" would make it 130, and to "1E5" 1E50: only a decimal fraction without
  // an exponent keeps its value.
  bool point = false;
  bool exponent = false;
  for (char c : coordinate) {
    switch (c) {
      case '.': point = true; break;
      case 'D': case 'E': case 'd': case 'e': exponent = true; break;
      default: break;
    }
  }
  return point && !exponent ? "0," : ",";
}

template <typename... Pieces>
void ListWriter::writeJoined(int number, bool lineEnd, const Pieces&... pieces) {
  // The pieces go straight into the file's buffer; only their joined length is checked.
  checkJoinedLength(pieces...);
  files_.writePieces(number, lineEnd, pieces...);
}

void ListWriter::writeFailureListHeader() {
  writeJoined(numbers_.failureList, true, failureListHeader);
}

void ListWriter::writePositionLines(std::string_view accuracy, Position position,
                                    std::string_view column, std::string_view address) {
  writeJoined(numbers_.copy, true, "GeoGenauigkeit: ", accuracy);
  writeJoined(numbers_.copy, true, "GeoBreite: ", position.latitude);
  writeJoined(numbers_.copy, true, "GeoLaenge: ", position.longitude);
  writeJoined(numbers_.copy, true, "Geo", column, ": ", address);
}

void ListWriter::writePoiLine(Position position, std::string_view description,
                              std::string_view address) {
  // Two pieces, as two texts, but nothing between them: one line per entry.
  writeJoined(numbers_.poiList, false, position.longitude,
              poiCoordinateSuffix(position.longitude), position.latitude,
              poiCoordinateSuffix(position.latitude), "\"");
  writeJoined(numbers_.poiList, true, description, address, "\"");
}

void ListWriter::writeBlLine(Position position, std::string_view description) {
  writeJoined(numbers_.blList, true, "#BL ", position.latitude, " ", position.longitude, " ",
              description);
}

void ListWriter::writeFailureLine(std::string_view description, std::string_view address,
                                  std::string_view code) {
  writeJoined(numbers_.failureList, true, description, "- ", address, " (Koordinaten-Code: ",
              code, ")");
}

}  // namespace tarvek
