#pragma once

#include <string>
#include <string_view>

#include "address/address_clues.h"

namespace pelsund {

/// An address as the sources search it, read once per lookup.
struct AddressQuery {
  /// The bytes as given (CP437 or UTF-8).
  std::string raw;
  /// The whole address in the form of `normaliseAddress`; empty when it holds no word.
  std::string normalised;
  /// What the address tells about its town and country.
  AddressClues clues;
};

/// `address` read into its parts.
AddressQuery parseAddressQuery(std::string_view address);

}  // namespace pelsund
