#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/run_settings.h"
#include "textio/byte_words.h"
#include "textio/text.h"

namespace tarvek {

/// `c` with A to Z folded to a to z.
inline char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

/// Eight bytes folded as `foldAscii` folds one: a byte from 'A' to 'Z' gains 0x20. No byte's
/// result depends on its neighbours, since no sum below carries out of its byte.
inline std::uint64_t foldAsciiWord(std::uint64_t word) {
  const std::uint64_t low7 = word & (eachByte * 0x7F);
  const std::uint64_t fromA = low7 + eachByte * (0x80 - 'A');      // top bit: low7 >= 'A'
  const std::uint64_t pastZ = low7 + eachByte * (0x80 - 'Z' - 1);  // top bit: low7 > 'Z'
  const std::uint64_t upper = fromA & ~pastZ & ~word & (eachByte * 0x80);
  return word | (upper >> 2);
}

/// The position (from 0) of the first ": " of `text`; npos when it holds none.
std::size_t firstColonBlank(std::string_view text);

/// A key text (a key followed by ": ") prepared once for testing every line of a run: folded,
/// with the place of its first ": " noted.
class KeyText {
 public:
  explicit KeyText(std::string_view keyText)
      : folded_(lowerAscii(keyText)), colon_(firstColonBlank(keyText)),
        shortestLine_(colon_ == std::string_view::npos ? std::string_view::npos : keyText.size()) {}

 private:
  friend bool hasKey(std::string_view line, const KeyText& key);
  friend std::string_view keyValue(std::string_view line, const KeyText& key);

  bool startsWithKey(std::string_view line) const {
    const std::size_t n = folded_.size();
    if (n < sizeof(std::uint64_t)) {
      for (std::size_t i = 0; i < n; ++i) {
        if (foldAscii(line[i]) != folded_[i]) return false;
      }
      return true;
    }
    // Eight bytes at a time, the last word ending where the key does (it may overlap the one
    // before): few branches, as the run's system calls leave little branch history.
    for (std::size_t i = 0; i + sizeof(std::uint64_t) < n; i += sizeof(std::uint64_t)) {
      if (!wordsMatch(line, i)) return false;
    }
    return wordsMatch(line, n - sizeof(std::uint64_t));
  }
  bool wordsMatch(std::string_view line, std::size_t at) const {
    std::uint64_t lineWord;
    std::uint64_t keyWord;
    std::memcpy(&lineWord, line.data() + at, sizeof lineWord);
    std::memcpy(&keyWord, folded_.data() + at, sizeof keyWord);
    return foldAsciiWord(lineWord) == keyWord;
  }

  Text folded_;
  std::size_t colon_;
  std::size_t shortestLine_;
};

/// Whether the trimmed `line` carries `key`: its first bytes equal the key text with A to Z
/// folded. A line shorter than the key text never carries it, so a key line without a value
/// carries no key; nor does any line carry a key text without ": " (the empty one).
/// Most lines fail at the key's own ": ", looked for at its place alone: folding leaves ':' and
/// ' ' as they are, so a line that carries the key has its first ": " there.
/// Inline: every line of a dossier is tested against five keys.
inline bool hasKey(std::string_view line, const KeyText& key) {
  return line.size() >= key.shortestLine_ && line[key.colon_] == ':' &&
         line[key.colon_ + 1] == ' ' && key.startsWithKey(line);
}

/// The value of a `line` that carries `key`: everything after the line's first ": ", which
/// stands where the key's own first ": " does.
inline std::string_view keyValue(std::string_view line, const KeyText& key) {
  return line.substr(key.colon_ + 2);
}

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
