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

/// The first eight bytes of `bytes` (fewer when it is shorter, the rest 0) as one word, in
/// memory order.
inline std::uint64_t headWord(std::string_view bytes) {
  std::uint64_t word = 0;
  if (bytes.size() >= sizeof word) [[likely]] {
    std::memcpy(&word, bytes.data(), sizeof word);
  } else {
    std::memcpy(&word, bytes.data(), bytes.size());
  }
  return word;
}

/// A trimmed line prepared for testing against several keys: its first eight bytes are folded
/// once, and each key then compares them as one word.
class KeyedLine {
 public:
  explicit KeyedLine(std::string_view line) : line_(line), head_(foldAsciiWord(headWord(line))) {}

  std::string_view view() const noexcept { return line_; }

 private:
  friend class KeyText;

  std::string_view line_;
  std::uint64_t head_;
};

/// A key text (a key followed by ": ") prepared once for testing every line of a run: folded,
/// with its first eight bytes as a word and the place of its first ": " noted.
class KeyText {
 public:
  explicit KeyText(std::string_view keyText)
      : folded_(lowerAscii(keyText)), colon_(firstColonBlank(keyText)),
        shortestLine_(colon_ == std::string_view::npos ? std::string_view::npos : keyText.size()),
        head_(headWord(folded_)), headMask_(headWord(std::string(folded_.size(), '\xFF'))) {}

  /// Whether the trimmed `line` carries the key: its first bytes equal the key text with A to
  /// Z folded. A line shorter than the key text never carries it, so a key line without a value
  /// carries no key; nor does any line carry a key text without ": " (the empty one). Inline:
  /// every line of a dossier is tested against five keys, and most fail at their first word.
  bool carriedBy(const KeyedLine& line) const {
    // The first word first: it rejects nearly every line that does not carry the key.
    if ((line.head_ & headMask_) != head_ || line.line_.size() < shortestLine_) return false;
    const std::size_t n = folded_.size();
    if (n <= sizeof(std::uint64_t)) return true;
    // The rest eight bytes at a time, the last word ending where the key does (it may overlap
    // the one before): few branches, as the run's system calls leave little branch history.
    for (std::size_t i = sizeof(std::uint64_t); i + sizeof(std::uint64_t) < n;
         i += sizeof(std::uint64_t)) {
      if (!wordsMatch(line.line_, i)) return false;
    }
    return wordsMatch(line.line_, n - sizeof(std::uint64_t));
  }

  /// The value of a line that carries the key: everything after the line's first ": ". Folding
  /// leaves ':' and ' ' as they are, so that stands where the key's own first ": " does.
  std::string_view valueOf(const KeyedLine& line) const { return line.line_.substr(colon_ + 2); }

 private:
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
  std::uint64_t head_;
  std::uint64_t headMask_;
};

/// Whether the trimmed `line` carries `key` (see `KeyText::carriedBy`).
inline bool hasKey(std::string_view line, const KeyText& key) {
  return key.carriedBy(KeyedLine(line));
}

/// The value of a `line` that carries `key` (see `KeyText::valueOf`).
inline std::string_view keyValue(std::string_view line, const KeyText& key) {
  return key.valueOf(KeyedLine(line));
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
