#include "locator.h"

#include <ostream>

#include "data_error.h"
#include "gazetteer.h"
#include "normalise.h"
#include "town_index.h"

namespace pelsund {

DataSources dataSourcesFrom(const char* (*lookup)(const char*)) {
  DataSources sources;
  const char* gazetteer = lookup("PELSUND_GAZETTEER");
  sources.gazetteer = gazetteer != nullptr ? gazetteer : "pelsund.tsv";
  sources.gazetteerRequired = gazetteer != nullptr;
  const char* library = lookup("PELSUND_TOWNS");
  sources.towns.library = library != nullptr ? library : defaultTownLibrary;
  const char* names = lookup("PELSUND_TOWN_NAMES");
  sources.towns.germanNames = names != nullptr ? names : defaultGermanTownNames;
  sources.towns.germanNamesRequired = names != nullptr;
  return sources;
}

Answer locate(std::string_view address, const DataSources& sources, std::ostream& diagnostics) {
  if (normaliseAddress(address).empty()) return answerWithout(Status::EmptyAddress);
  try {
    const Gazetteer gazetteer =
        Gazetteer::load(sources.gazetteer, sources.gazetteerRequired, diagnostics);
    if (const auto known = gazetteer.find(address)) return *known;
    // The world gazetteer is only loaded when the exact one has no answer.
    const TownIndex towns(loadGeonamesTowns(sources.towns));
    if (const auto town = towns.resolve(address)) {
      return foundAt(town->latitude, town->longitude, townAccuracy);
    }
    return answerWithout(Status::Unknown);
  } catch (const DataError& error) {
    diagnostics << "pelsund: " << error.what() << '\n';
    return answerWithout(Status::Failure);
  }
}

}  // namespace pelsund
