#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "address/address_query.h"

namespace pelsund {

/// What an address says about the country it lies in.
struct CountryHints {
  /// The countries (ISO codes) that the address decides: those of a postcode prefix ("D-",
  /// "CH-") and of a country it names as a whole part or in its last words ("..., Schweiz",
  /// "... 8001 Zuerich Schweiz", not "Rue de France 5"); else Germany for a five-digit
  /// postcode beside a German street word ("Hauptstr.", "Am Weg"). Empty when it decides none.
  std::vector<std::string> decided;
  /// The number of digits of its postcode, the first word of 4 or 5 digits; 0 without one.
  std::size_t postcodeDigits = 0;
};

/// The hints of `query`; `countryNamed` gives the country that a phrase names, if any.
CountryHints readCountryHints(
    const AddressQuery& query,
    const std::function<std::optional<std::string>(const std::string& phrase)>& countryNamed);

/// True when the postcodes of `country` are `digits` digits long, for the countries whose
/// postcodes are one word of 4 or 5 digits.
bool postcodeFits(const std::string& country, std::size_t digits);

}  // namespace pelsund
