#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The ISO 3166 code of the country that the letters before a postcode name, as written on
/// letters across borders ("d" of "D-79098", "li" of "LI-9490", lower case), or empty.
std::string countryOfPostcodePrefix(std::string_view prefix);

/// The ISO 3166 code of the country that a normalised name gives, or empty: every country's
/// name in German, English, French, Italian, Spanish and Dutch and in the country's own
/// official languages, with the short, variant and official forms ("jamaika", "uk",
/// "vereinigte staaten", "regno unito", "principaute du liechtenstein", "slovensko"), as ICU's
/// locale data and iso-codes had them when pelsund was built. A name two countries share
/// gives neither.
std::string countryOfName(std::string_view name);

/// The most words a name of `countryOfName` has ("united kingdom of great britain and northern
/// ireland"); the longer official forms are left out.
inline constexpr std::size_t longestCountryName = 7;

/// True when the normalised name is that of a region whose last words are a country's name
/// ("new jersey", "new mexico"), by ISO 3166-2 as iso-codes had it when pelsund was built:
/// there those words do not name the country.
bool isRegionEndingInCountryName(std::string_view name);

/// True when the normalised word is the code of a US state ("al").
bool isUsStateCode(std::string_view word);

}  // namespace pelsund
