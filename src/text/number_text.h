#pragma once

#include <string_view>

#include "text/text.h"

namespace tarvek {

/// The number's text: "-" or a blank for the sign, then at most 7 significant digits in plain
/// form, or in exponent form ("1E+07", "1.5E-07") for magnitudes the plain form cannot hold in
/// 7 digits. Zero of either sign is " 0". Never ends in a blank. `value` must be finite.
Text numberToText(float value);

/// The printed number form: `numberToText(value)` followed by one blank.
Text printedNumber(float value);

/// The number at the start of `s`: skips leading blanks, tabs and line feeds; reads &H/&O
/// whole numbers or a decimal number (blanks, tabs, LF and CR inside it skipped, 18 significant
/// digits, an E or D exponent) and an optional type mark (% & ! #). A text without a number
/// gives 0. Raises failure 6 for a value too large for a double and failure 13 for a "%" or
/// "&" mark the number does not fit.
double textToNumber(std::string_view s);

}  // namespace tarvek
