#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// The ISO 3166 two-letter code, in upper case, of a country code that a server gives in either
/// case: two letters as they are, three (alpha-3, "USA") as the two-letter code of that
/// country. Empty for anything else. Throws `DataError` when ICU, which knows the alpha-3 codes,
/// cannot be loaded.
std::string twoLetterCountry(std::string_view code);

}  // namespace pelsund
