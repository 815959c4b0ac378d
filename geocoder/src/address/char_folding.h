#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// True when `bytes` holds at least one multi-byte UTF-8 sequence and nothing that is not
/// well-formed UTF-8. Anything else is read as code page 437 (plain ASCII reads the same either
/// way).
bool looksLikeUtf8(std::string_view bytes);

/// `bytes` in lower-case ASCII: letters with diacritics lose them, the German umlauts become
/// ae, oe, ue and sharp s becomes ss, in CP437 as in UTF-8 input. Every character that is
/// neither a letter nor a digit becomes one blank. Letters of other scripts (UTF-8 input only)
/// are kept as their bytes, so that such names still match themselves.
std::string foldCharacters(std::string_view bytes);

}  // namespace pelsund
