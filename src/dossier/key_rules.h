#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "text/text.h"

namespace tarvek {

/// The position (from 0) of the first ": " of `text`; npos when it holds none.
std::size_t firstColonBlank(std::string_view text);

/// The first eight bytes of `bytes` (fewer when it is shorter, the rest 0) as one word, in
/// memory order.
inline std::uint64_t headWord(std::string_view bytes) {
  std::uint64_t word = 0;
  if (bytes.size() >= sizeof word) [[likely]] {
    std::memcpy(&word, bytes.data(), sizeof word);
  } else if (!bytes.empty()) {
    std::memcpy(&word, bytes.data(), bytes.size());
  }
  return word;
}

/// A trimmed line prepared for testing against several keys: its first eight bytes are loaded
/// once, and each key then compares them as one word.
class KeyedLine {
 public:
  explicit KeyedLine(std::string_view line) : line_(line), head_(headWord(line)) {}

 private:
  friend class KeyText;

  std::string_view line_;
  std::uint64_t head_;
};

/// A key text (a key followed by ": ") prepared once for testing every line of a run: folded,
/// with its first eight bytes as a word and the place of its first ": " noted.
///
/// A line byte c folds to the key's byte k exactly when c equals k, or k is a letter from a to
/// z and c is its capital, that is when c with k's case bit (0x20 for a letter, else 0) added
/// equals k. So the key keeps its case bits beside its bytes, and lines are compared a word at
/// a time without folding them.
class KeyText {
 public:
  explicit KeyText(std::string_view keyText);

  /// Whether the trimmed `line` carries the key: its first bytes equal the key text with A to
  /// Z folded. A line shorter than the key text never carries it, so a key line without a value
  /// carries no key; nor does any line carry a key text without ": " (the empty one). Inline:
  /// every line of a dossier is tested against five keys, and most fail at their first word.
  bool carriedBy(const KeyedLine& line) const {
    if (((line.head_ | headCase_) & headMask_) != head_ || line.line_.size() < shortestLine_) {
      return false;
    }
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
    std::uint64_t caseWord;
    std::uint64_t keyWord;
    std::memcpy(&lineWord, line.data() + at, sizeof lineWord);
    std::memcpy(&caseWord, caseBits_.data() + at, sizeof caseWord);
    std::memcpy(&keyWord, folded_.data() + at, sizeof keyWord);
    return (lineWord | caseWord) == keyWord;
  }

  Text folded_;
  /// For each byte of `folded_`: 0x20 where it is a letter from a to z, else 0.
  Text caseBits_;
  std::size_t colon_;
  std::size_t shortestLine_;
  std::uint64_t head_;
  std::uint64_t headCase_;
  std::uint64_t headMask_;
};

/// The key texts a run tests every record line against, each ending in ": " and lower-cased.
struct RecordKeys {
  /// From the run's address key `column` and description key `name` (empty when the run has
  /// none), both lower-cased already.
  RecordKeys(std::string_view column, std::string_view name);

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
