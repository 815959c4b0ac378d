#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The form in which addresses and names are compared: the characters folded as
/// `foldCharacters` does, punctuation and runs of blanks reduced to one blank between words,
/// no blank at either end, and the spellings of "street" unified ("str.", "strasse" and
/// "straße", standing alone or ending a word, all read "strasse"). Two spellings of one
/// address that differ only in these respects give the same text. `normaliserVersion`
/// (address/keys.h) goes up with every change to this form.
std::string normaliseAddress(std::string_view bytes);

/// A word of `foldCharacters`'s text (letters and digits, no blank) in the form of
/// `normaliseAddress`, appended to `out`.
void appendNormalisedWord(std::string& out, std::string_view foldedWord);

}  // namespace pelsund
