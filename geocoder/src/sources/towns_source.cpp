#include "sources/towns_source.h"

namespace pelsund {

TownsSource::TownsSource(TownSources sources) : sources_(std::move(sources)) {}

std::optional<Finding> TownsSource::lookup(const AddressQuery& query, std::ostream&) {
  if (!index_) index_.emplace(loadGeonamesTowns(sources_));
  const auto town = index_->resolve(query.raw);
  if (!town) return std::nullopt;
  Finding finding;
  finding.answer = foundAt(town->latitude, town->longitude, townAccuracy);
  finding.match.town = town->names.front();
  finding.match.note = "country " + town->countryCode;
  return finding;
}

}  // namespace pelsund
