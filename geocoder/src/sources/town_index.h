#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sources/town.h"

namespace pelsund {

/// Finds the town that an address names, in the world gazetteer.
class TownIndex {
 public:
  /// Indexes the towns of `data` by each of their names, and its countries by theirs.
  explicit TownIndex(TownData data);

  /// The town of `address` (raw bytes, CP437 or UTF-8): the first of its town phrases
  /// (`readAddressClues`) that names any town decides the name. Among the towns of that name,
  /// those in a country that the address names (in words or by a postcode prefix) are
  /// preferred, and of the rest the one with the most inhabitants is taken.
  std::optional<Town> resolve(std::string_view address) const;

 private:
  std::vector<Town> towns_;
  std::unordered_map<std::string, std::vector<std::size_t>> townsByName_;
  std::unordered_map<std::string, std::string> countryByName_;
};

}  // namespace pelsund
