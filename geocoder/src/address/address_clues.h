#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelsund {

/// What an address tells about its town, read from its comma-separated parts.
struct AddressClues {
  /// Runs of words that may name the town, in normalised form, the likeliest first: the words
  /// after a postcode and the runs they begin with, then, from the parts without a postcode,
  /// whole parts and their word runs from the last part to the second, then the first part
  /// (usually the street) and its word runs. Longer runs come before the shorter ones inside
  /// them; runs holding digits are left out.
  std::vector<std::string> townPhrases;
  /// Country codes given by a postcode prefix such as "D-" or "CH-".
  std::vector<std::string> postcodeCountries;
};

/// The clues of `address` (raw bytes, CP437 or UTF-8).
AddressClues readAddressClues(std::string_view address);

}  // namespace pelsund
