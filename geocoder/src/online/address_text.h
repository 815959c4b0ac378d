#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "address/address_clues.h"

namespace pelsund {

/// `address` (CP437 or UTF-8, told apart as `looksLikeUtf8` does) in UTF-8, as servers take it.
std::string utf8Address(std::string_view address);

/// The ISO 3166 codes (upper case) of the countries that an address names, read from its
/// `clues`: in English or German words as ICU's locale data spells them, or by a postcode
/// prefix such as "D-".
std::vector<std::string> namedCountries(const AddressClues& clues);

}  // namespace pelsund
