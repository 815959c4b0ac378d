#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The ISO 3166 code of the country that the letters before a postcode name, as written on
/// letters across borders ("d" of "D-79098", "li" of "LI-9490", lower case), or empty.
std::string countryOfPostcodePrefix(std::string_view prefix);

/// The ISO 3166 code of the country that a normalised name gives, in the languages its
/// neighbours write it in ("austria", "principaute de liechtenstein"), or empty.
std::string countryOfName(std::string_view name);

/// The most words a name of `countryOfName` has.
inline constexpr std::size_t longestCountryName = 4;

/// True when the normalised word is the code of a US state ("al").
bool isUsStateCode(std::string_view word);

}  // namespace pelsund
