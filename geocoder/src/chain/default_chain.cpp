#include "chain/default_chain.h"

#include "index/index_location.h"
#include "sources/geonames_towns.h"

namespace pelsund {
namespace {

// The value of `variable`, else `fallback`; "yes" in `requiredKey` when the variable was set.
void fromEnvironment(SourceDescription& description, const char* (*lookup)(const char*),
                     const char* variable, const std::string& key, const std::string& fallback,
                     const std::string& requiredKey) {
  const char* value = lookup(variable);
  description.settings[key] = value != nullptr ? value : fallback;
  description.settings[requiredKey] = value != nullptr ? "yes" : "no";
}

// $XDG_CACHE_HOME/pelsund, else ~/.cache/pelsund; empty when neither is known.
std::string cacheDirectory(const char* (*lookup)(const char*)) {
  const char* cache = lookup("XDG_CACHE_HOME");
  if (cache != nullptr && *cache == '/') return std::string(cache) + "/pelsund";
  const char* home = lookup("HOME");
  if (home != nullptr && *home == '/') return std::string(home) + "/.cache/pelsund";
  return {};
}

}  // namespace

std::vector<SourceDescription> defaultChain(const char* (*lookup)(const char*)) {
  SourceDescription gazetteer{"gazetteer", "gazetteer", 1, {}, {}};
  fromEnvironment(gazetteer, lookup, "PELSUND_GAZETTEER", "path", "pelsund.tsv", "required");

  SourceDescription index{"osm-index", "osm-index", 1, {}, {}};
  fromEnvironment(index, lookup, "PELSUND_INDEX", "path", defaultIndexPath(lookup), "required");

  SourceDescription towns{"towns", "towns", 1, {}, {}};
  const char* library = lookup("PELSUND_TOWNS");
  towns.settings["library"] = library != nullptr ? library : defaultTownLibrary;
  fromEnvironment(towns, lookup, "PELSUND_TOWN_NAMES", "names", defaultGermanTownNames,
                  "names-required");
  const std::string cache = cacheDirectory(lookup);
  gazetteer.settings["cache"] = cache;
  towns.settings["cache"] = cache;
  if (index.settings["path"].empty()) return {gazetteer, towns};
  return {gazetteer, index, towns};
}

}  // namespace pelsund
