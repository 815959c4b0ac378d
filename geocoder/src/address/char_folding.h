#pragma once

#include <string>
#include <string_view>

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
/// reaches ("ø", "ł", other scripts) transliterated to Latin ASCII (ICU). Every character that
/// is neither a letter nor a digit becomes one blank. Throws `DataError` when a library it
/// needs cannot be loaded.
std::string foldCharacters(std::string_view bytes);

}  // namespace pelsund
