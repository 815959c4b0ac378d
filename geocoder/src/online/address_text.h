#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "address/address_clues.h"
#include "online/answer_cache.h"
#include "sources/geonames_towns.h"

namespace pelsund {

/// `address` (CP437 or UTF-8, told apart as `looksLikeUtf8` does) in UTF-8, as servers take it.
std::string utf8Address(std::string_view address);

/// The ISO 3166 codes (upper case) of the countries that an address names, read from its
/// `clues`: by a postcode prefix such as "D-", or by a country's English or German name as the
/// world gazetteer `towns` spells it. The names are kept in `cache`, read from the gazetteer
/// by the first call that needs them, and read from `cache` once a process; without the
/// gazetteer only the prefixes count.
std::vector<std::string> namedCountries(const AddressClues& clues, AnswerCache& cache,
                                        const TownSources& towns);

}  // namespace pelsund
