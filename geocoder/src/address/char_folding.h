#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// True when `bytes` holds at least one multi-byte UTF-8 sequence and nothing that is not
/// well-formed UTF-8. Anything else is read as code page 437 (plain ASCII reads the same either
/// way).
bool looksLikeUtf8(std::string_view bytes);

/// `text` with its ASCII letters in upper case, whatever the locale (country codes).
std::string asciiUpper(std::string_view text);

/// `bytes` (UTF-8, else CP437, told apart as `looksLikeUtf8` does) in UTF-8, as servers take
/// it. Throws `DataError` when the conversion from CP437 is not available.
std::string utf8Text(std::string_view bytes);

/// `bytes` (UTF-8, else CP437) in lower-case ASCII letters, digits and blanks: case folded and
/// compatibility forms decomposed (utf8proc), the German umlauts written ae, oe and ue, sharp s
/// ss, other letters with diacritics their base letter, and letters that no decomposition
/// reaches ("ø", "ł", other scripts) transliterated to Latin ASCII (ICU), each run of characters
/// outside ASCII that holds one on its own. Every other character that is neither a letter nor
/// a digit becomes one blank. Throws `DataError` when a library it needs cannot be loaded.
std::string foldCharacters(std::string_view bytes);

/// Where a character of a text came from: bytes `begin` to `end` of the original.
struct SourceSpan {
  /// The first byte.
  std::uint32_t begin = 0;
  /// The byte past the last.
  std::uint32_t end = 0;
};

/// A text folded as `foldCharacters` folds it, with the origin of every folded byte.
struct FoldedText {
  /// The text as `foldCharacters` gives it.
  std::string folded;
  /// For each byte of `folded`, the bytes of the original that it was folded from; the bytes
  /// that a transliterated run of letters gives all share the run's span.
  std::vector<SourceSpan> origins;
  /// The original in UTF-8, as `utf8Text` gives it.
  std::string utf8;
};

/// `bytes` folded, with the origins of the folded bytes and the UTF-8 form of the original.
/// Each character of the original is decoded once, or twice when it turns out to be CP437.
/// Throws `DataError` as `foldCharacters` does, and for a text of 4 GiB or more.
FoldedText foldWithOrigins(std::string_view bytes);

}  // namespace pelsund
