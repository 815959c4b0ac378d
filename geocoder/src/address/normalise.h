#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The version of `normaliseAddress`'s output. Whatever stores normalised keys (an index, a
/// cache) records it and rebuilds or refuses them under another, so it goes up with every
/// change that gives any text another form.
inline constexpr int normaliserVersion = 2;

/// The form in which addresses and names are compared: the characters folded as
/// `foldCharacters` does, punctuation and runs of blanks reduced to one blank between words,
/// no blank at either end, and the spellings of "street" unified ("str.", "strasse" and
/// "straße", standing alone or ending a word, all read "strasse"). Two spellings of one
/// address that differ only in these respects give the same text.
std::string normaliseAddress(std::string_view bytes);

}  // namespace pelsund
