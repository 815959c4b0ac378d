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
  /// The countries (ISO codes) that the address decides: those the analysis decides (a
  /// postcode prefix, a country name it knows) and those its country phrases name in the
  /// towns' list of countries; else Germany for a five-digit postcode beside a German street
  /// word ("Hauptstr.", "Am Weg"). Empty when it decides none.
  std::vector<std::string> decided;
  /// The number of digits of its postcode; 0 without one.
  std::size_t postcodeDigits = 0;
};

/// The hints of `query`; `countryNamed` gives the country that a phrase names, if any.
CountryHints readCountryHints(
    const AddressQuery& query,
    const std::function<std::optional<std::string>(const std::string& phrase)>& countryNamed);

}  // namespace pelsund
