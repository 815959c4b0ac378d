#include "sources/town_index.h"

#include <algorithm>

#include "address/address_clues.h"

namespace pelsund {

TownIndex::TownIndex(TownData data) : towns_(std::move(data.towns)) {
  for (std::size_t i = 0; i < towns_.size(); ++i) {
    for (const std::string& name : towns_[i].names) {
      auto& sameName = townsByName_[name];
      if (std::find(sameName.begin(), sameName.end(), i) == sameName.end()) sameName.push_back(i);
    }
  }
  for (const Country& country : data.countries) {
    for (const std::string& name : country.names) countryByName_.emplace(name, country.code);
  }
}

std::optional<Town> TownIndex::resolve(std::string_view address) const {
  const AddressClues clues = readAddressClues(address);
  const auto named = std::find_if(clues.townPhrases.begin(), clues.townPhrases.end(),
                                  [this](const std::string& p) { return townsByName_.count(p); });
  if (named == clues.townPhrases.end()) return std::nullopt;

  std::vector<std::string> hinted = clues.postcodeCountries;
  for (const std::string& phrase : clues.countryPhrases) {
    const auto country = countryByName_.find(phrase);
    if (country != countryByName_.end()) hinted.push_back(country->second);
  }
  const auto inHintedCountry = [&](std::size_t i) {
    return std::find(hinted.begin(), hinted.end(), towns_[i].countryCode) != hinted.end();
  };

  const std::vector<std::size_t>& candidates = townsByName_.at(*named);
  std::optional<std::size_t> best;
  for (const std::size_t i : candidates) {
    const bool better =
        !best || std::pair(inHintedCountry(i), towns_[i].population) >
                     std::pair(inHintedCountry(*best), towns_[*best].population);
    if (better) best = i;
  }
  return towns_[*best];
}

}  // namespace pelsund
