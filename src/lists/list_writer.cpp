#include "lists/list_writer.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/run_files.h"
#include "text/byte_words.h"

namespace tarvek {

namespace {

// A byte is an exponent letter (D, E, d or e) exactly when it ORed with this gives 'e'.
constexpr char exponentBits = 0x21;

#if defined(__SSE2__)

/// Bytes of `bytes` that are '.' and bytes that are exponent letters, as bits.
void markBytes(__m128i bytes, unsigned& points, unsigned& exponents) {
  points |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  exponents |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
      _mm_or_si128(bytes, _mm_set1_epi8(exponentBits)), _mm_set1_epi8('e'))));
}

/// Whether the text of 8 or more bytes at `text` holds a '.', and whether an exponent letter.
/// Sixteen bytes are tested at a time, the last ones ending with the text (they may overlap
/// those before); a text shorter than that is tested as its first and its last eight bytes.
void markText(const char* text, std::size_t n, bool& point, bool& exponent) {
  unsigned points = 0;
  unsigned exponents = 0;
  if (n < sizeof(__m128i)) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, text, sizeof head);
    std::memcpy(&tail, text + n - sizeof tail, sizeof tail);
    markBytes(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)), points,
              exponents);
  } else {
    for (std::size_t i = 0; i + sizeof(__m128i) < n; i += sizeof(__m128i)) {
      markBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)), points, exponents);
    }
    markBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - sizeof(__m128i))),
              points, exponents);
  }
  point = points != 0;
  exponent = exponents != 0;
}

#else

/// Bytes of `word` that are '.' and bytes that are exponent letters, as top bits.
void markWord(std::uint64_t word, std::uint64_t& points, std::uint64_t& exponents) {
  points |= zeroBytes(word ^ (eachByte * '.'));
  exponents |= zeroBytes((word | (eachByte * exponentBits)) ^ (eachByte * 'e'));
}

/// Whether the text of 8 or more bytes at `text` holds a '.', and whether an exponent letter.
/// Eight bytes are tested at a time, the last word ending with the text (it may overlap the
/// one before).
void markText(const char* text, std::size_t n, bool& point, bool& exponent) {
  std::uint64_t points = 0;
  std::uint64_t exponents = 0;
  std::uint64_t word;
  for (std::size_t i = 0; i + sizeof word < n; i += sizeof word) {
    std::memcpy(&word, text + i, sizeof word);
    markWord(word, points, exponents);
  }
  std::memcpy(&word, text + n - sizeof word, sizeof word);
  markWord(word, points, exponents);
  point = points != 0;
  exponent = exponents != 0;
}

#endif

}  // namespace

std::string_view poiCoordinateSuffix(std::string_view coordinate) {
  // Appending 0 to "13" would make it 130, and to "1E5" 1E50: only a decimal fraction without
  // an exponent keeps its value.
  bool point = false;
  bool exponent = false;
  if (coordinate.size() < sizeof(std::uint64_t)) {
    for (char c : coordinate) {
      point |= c == '.';
      exponent |= (c | exponentBits) == 'e';
    }
  } else {
    // Many bytes at a time: the run's system calls leave little branch history for a byte loop.
    markText(coordinate.data(), coordinate.size(), point, exponent);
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
