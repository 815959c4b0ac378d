#include "lists/list_writer.h"

#include <cstdint>
#include <cstring>

#include "driver/run_files.h"
#include "textio/byte_words.h"

namespace tarvek {

namespace {

// A byte is an exponent letter (D, E, d or e) exactly when it ORed with this gives 'e'.
constexpr char exponentBits = 0x21;

/// Bytes of `word` that are '.' and bytes that are exponent letters, as top bits.
void markWord(std::uint64_t word, std::uint64_t& points, std::uint64_t& exponents) {
  points |= zeroBytes(word ^ (eachByte * '.'));
  exponents |= zeroBytes((word | (eachByte * exponentBits)) ^ (eachByte * 'e'));
}

}  // namespace

std::string_view poiCoordinateSuffix(std::string_view coordinate) {
  // Appending 0 to "13" would make it 130, and to "1E5" 1E50: only a decimal fraction without
  // an exponent keeps its value.
  bool point = false;
  bool exponent = false;
  const std::size_t n = coordinate.size();
  if (n < sizeof(std::uint64_t)) {
    for (char c : coordinate) {
      point |= c == '.';
      exponent |= (c | exponentBits) == 'e';
    }
  } else {
    // Eight bytes at a time, the last word ending with the text (it may overlap the one
    // before): the run's system calls leave little branch history for a byte loop.
    std::uint64_t points = 0;
    std::uint64_t exponents = 0;
    std::uint64_t word;
    for (std::size_t i = 0; i + sizeof word < n; i += sizeof word) {
      std::memcpy(&word, coordinate.data() + i, sizeof word);
      markWord(word, points, exponents);
    }
    std::memcpy(&word, coordinate.data() + n - sizeof word, sizeof word);
    markWord(word, points, exponents);
    point = points != 0;
    exponent = exponents != 0;
  }
  return point && !exponent ? "0," : ",";
}

template <typename... Pieces>
void ListWriter::writeJoined(int number, bool lineEnd, const Pieces&... pieces) {
  // The pieces go straight into the file's buffer; only their joined length is checked.
  checkJoinedLength(pieces...);
  files_.writePieces(number, lineEnd, pieces...);
}

void ListWriter::writePositionLines(std::string_view accuracy, std::string_view latitude,
                                    std::string_view longitude, std::string_view column,
                                    std::string_view address) {
  writeJoined(runFile::copy, true, "GeoGenauigkeit: ", accuracy);
  writeJoined(runFile::copy, true, "GeoBreite: ", latitude);
  writeJoined(runFile::copy, true, "GeoLaenge: ", longitude);
  writeJoined(runFile::copy, true, "Geo", column, ": ", address);
}

void ListWriter::writePoiLine(std::string_view longitude, std::string_view latitude,
                              std::string_view description, std::string_view address) {
  // Two pieces, as two texts, but nothing between them: one line per entry.
  writeJoined(runFile::poiList, false, longitude, poiCoordinateSuffix(longitude), latitude,
              poiCoordinateSuffix(latitude), "\"");
  writeJoined(runFile::poiList, true, description, address, "\"");
}

void ListWriter::writeBlLine(std::string_view latitude, std::string_view longitude,
                             std::string_view description) {
  writeJoined(runFile::blList, true, "#BL ", latitude, " ", longitude, " ", description);
}

void ListWriter::writeFailureLine(std::string_view description, std::string_view address,
                                  std::string_view code) {
  writeJoined(runFile::failureList, true, description, "- ", address, " (Koordinaten-Code: ",
              code, ")");
}

}  // namespace tarvek
