/*
 * Answers an address with the position of the town it names. The first lookup opens or builds the
 * derived index and keeps it for later ones; each lookup then resolves the query and turns the
 * town into a finding, or returns none.
 */
#include "sources/towns_source.h"

#include "address/keys.h"

namespace pelsund {
namespace {

// Version 2: towns keep the name they are shown by.
constexpr int townTablesVersion = 2;

}  // namespace

TownsSource::TownsSource(TownSources sources, std::string cacheDirectory)
    : sources_(std::move(sources)), cacheDirectory_(std::move(cacheDirectory)) {}

std::optional<Finding> TownsSource::lookup(const AddressQuery& query, std::ostream&) {
  if (!index_) {
    // Raising either version number changes this text, as does another library or name catalog.
    const std::string recipe = "towns " + std::to_string(townTablesVersion) + ", normaliser " +
                               std::to_string(normaliserVersion) + ", library " + sources_.library +
                               ", names " + sources_.germanNames +
                               (sources_.germanNamesRequired ? " (required)" : "");
    // If opening or loading throws, `index_` stays empty and the next lookup tries again.
    index_.emplace(openDerived(cacheDirectory_, "towns.db", recipe, [this](Database& db) {
      const TownData data = loadGeonamesTowns(sources_);
      writeTownTables(db, data);
      return data.files;
    }));
  }
  const auto town = index_->resolve(query);
  if (!town) return std::nullopt;
  Finding finding;
  finding.answer = foundAt(town->latitude, town->longitude, townAccuracy);
  finding.match.town = town->shown;
  finding.match.note = "country " + town->countryCode;
  return finding;
}

}  // namespace pelsund
