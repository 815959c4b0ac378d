#include "lists/list_writer.h"

#include <array>

namespace tarvek {

namespace {

// What a byte of a coordinate tells: a point, an exponent letter, or nothing.
constexpr unsigned char pointByte = 1;
constexpr unsigned char exponentByte = 2;

constexpr std::array<unsigned char, 256> coordinateBytes = [] {
  std::array<unsigned char, 256> kinds{};
  kinds['.'] = pointByte;
  for (unsigned char letter : {'D', 'E', 'd', 'e'}) kinds[letter] = exponentByte;
  return kinds;
}();

}  // namespace

std::string_view poiCoordinateSuffix(std::string_view coordinate) {
  // Appending 0 to "13" would make it 130, and to "1E5" 1E50: only a decimal fraction without
  // an exponent keeps its value. A table lookup a byte: half the cost of comparing each byte.
  unsigned char seen = 0;
  for (char c : coordinate) seen |= coordinateBytes[static_cast<unsigned char>(c)];
  return seen == pointByte ? "0," : ",";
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
  writeJoined(numbers_.poiList, false, position.longitude, poiCoordinateSuffix(position.longitude),
              position.latitude, poiCoordinateSuffix(position.latitude), "\"");
  writeJoined(numbers_.poiList, true, description, address, "\"");
}

void ListWriter::writeBlLine(Position position, std::string_view description) {
  writeJoined(numbers_.blList, true, "#BL ", position.latitude, " ", position.longitude, " ",
              description);
}

void ListWriter::writeFailureLine(std::string_view description, std::string_view address,
                                  std::string_view code) {
  writeJoined(numbers_.failureList, true, description, "- ", address, " (Koordinaten-Code: ", code,
              ")");
}

}  // namespace tarvek
