#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/run_settings.h"
#include "textio/text.h"

namespace tarvek {

/// `c` with A to Z folded to a to z.
inline char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

/// Eight bytes folded as `foldAscii` folds one: a byte from 'A' to 'Z' gains 0x20. No byte's
/// result depends on its neighbours, since no sum below carries out of its byte.
inline std::uint64_t foldAsciiWord(std::uint64_t word) {
  constexpr std::uint64_t eachByte = 0x0101010101010101;
  const std::uint64_t low7 = word & (eachByte * 0x7F);
  const std::uint64_t fromA = low7 + eachByte * (0x80 - 'A');      // top bit: low7 >= 'A'
  const std::uint64_t pastZ = low7 + eachByte * (0x80 - 'Z' - 1);  // top bit: low7 > 'Z'
  const std::uint64_t upper = fromA & ~pastZ & ~word & (eachByte * 0x80);
  return word | (upper >> 2);
}

/// Whether the trimmed `line` carries `keyText` (a key followed by ": "): its first
/// `keyText.size()` bytes equal the key text with A to Z folded. A line shorter than the key
/// text never carries it, so a key line without a value carries no key.
/// Inline: every line of a dossier is tested against five keys.
inline bool hasKey(std::string_view line, std::string_view keyText) {
  const std::size_t n = keyText.size();
  if (line.size() < n) return false;
  // Eight bytes at a time, with few branches: the run's system calls leave little of the
  // branch history that a byte loop would need.
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= n; i += sizeof(std::uint64_t)) {
    std::uint64_t lineWord;
    std::uint64_t keyWord;
    std::memcpy(&lineWord, line.data() + i, sizeof lineWord);
    std::memcpy(&keyWord, keyText.data() + i, sizeof keyWord);
    if (foldAsciiWord(lineWord) != foldAsciiWord(keyWord)) return false;
  }
  for (; i < n; ++i) {
    if (foldAscii(line[i]) != foldAscii(keyText[i])) return false;
  }
  return true;
}

/// The position (from 0) of the first ": " of `text`; npos when it holds none. A line that
/// carries a key has its first ": " where the key text has its own, so comparing these
/// positions settles most key tests without looking at the key.
std::size_t firstColonBlank(std::string_view text);

/// The value of a key line: everything after the first ": " of the whole line.
std::string_view keyValue(std::string_view line);

/// The key texts a run tests every record line against, each ending in ": " and lower-cased.
struct RecordKeys {
  explicit RecordKeys(const RunSettings& settings);

  static constexpr std::string_view longitude = "geolaenge: ";
  static constexpr std::string_view latitude = "geobreite: ";
  /// `name` + ": ", or empty when the run has no description key.
  Text description;
  /// `column` + ": ".
  Text address;
  /// "geo" + `column` + ": ".
  Text geocodedAddress;
};

}  // namespace tarvek
