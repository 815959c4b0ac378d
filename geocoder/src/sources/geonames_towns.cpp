#include "sources/geonames_towns.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "address/keys.h"
#include "address/normalise.h"
#include "data_error.h"
#include "sources/message_catalog.h"

namespace pelsund {
namespace {

// The library's city records are GVariant values; they are only handed back to it.
using City = void;

struct LibraryCloser {
  void operator()(void* handle) const { dlclose(handle); }
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

// The part of the library's interface that is used, with the GLib calls that read a city's
// geonames id (the key of its translations), which the library itself does not offer.
struct GeonamesInterface {
  int (*cityCount)();
  City* (*city)(int);
  void (*freeCity)(City*);
  const char* (*name)(City*);
  const char* (*country)(City*);
  const char* (*countryCode)(City*);
  double (*latitude)(City*);
  double (*longitude)(City*);
  unsigned (*population)(City*);
  const char* (*typeString)(City*);
  City* (*childValue)(City*, std::size_t);
  const char* (*stringValue)(City*, std::size_t*);
  void (*unref)(City*);
};

// The layout of a city record: id, name, state code, state, country code, country, time zone,
// population, latitude, longitude.
constexpr std::string_view cityRecordType = "(sssssssudd)";

template <typename Function>
void bind(void* library, const char* symbol, Function& function, const std::string& source) {
  void* address = dlsym(library, symbol);
  if (address == nullptr) {
    throw DataError("the world gazetteer " + source + " lacks " + symbol);
  }
  function = reinterpret_cast<Function>(address);
}

GeonamesInterface bindInterface(void* library, const std::string& source) {
  GeonamesInterface api{};
  bind(library, "geonames_get_n_cities", api.cityCount, source);
  bind(library, "geonames_get_city", api.city, source);
  bind(library, "geonames_city_free", api.freeCity, source);
  bind(library, "geonames_city_get_name", api.name, source);
  bind(library, "geonames_city_get_country", api.country, source);
  bind(library, "geonames_city_get_country_code", api.countryCode, source);
  bind(library, "geonames_city_get_latitude", api.latitude, source);
  bind(library, "geonames_city_get_longitude", api.longitude, source);
  bind(library, "geonames_city_get_population", api.population, source);
  bind(library, "g_variant_get_type_string", api.typeString, source);
  bind(library, "g_variant_get_child_value", api.childValue, source);
  bind(library, "g_variant_get_string", api.stringValue, source);
  bind(library, "g_variant_unref", api.unref, source);
  return api;
}

MessageCatalog readGermanNames(const TownSources& sources, std::vector<SourceFile>& files) {
  files.push_back(describeFile(sources.germanNames));
  std::error_code status;
  if (!sources.germanNamesRequired && !std::filesystem::exists(sources.germanNames, status)) {
    return {};
  }
  std::ifstream in(sources.germanNames, std::ios::binary);
  if (!in) {
    throw DataError("cannot read the town names " + sources.germanNames + ": " +
                    std::strerror(errno));
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parseMessageCatalog(bytes, sources.germanNames);
}

std::string cityId(const GeonamesInterface& api, City* city) {
  if (api.typeString(city) != cityRecordType) return {};
  City* id = api.childValue(city, 0);
  std::string text = api.stringValue(id, nullptr);
  api.unref(id);
  return text;
}

std::string text(const char* value) { return value == nullptr ? std::string() : value; }

void addNormalised(std::vector<std::string>& names, std::string normalised) {
  if (normalised.empty()) return;
  if (std::find(names.begin(), names.end(), normalised) == names.end()) {
    names.push_back(std::move(normalised));
  }
}

// The words that join a town's name to the river, region or town that tells it from others
// of its name, as `placeKey` shortens them: "Freiburg im Breisgau", "Neustadt an der
// Weinstrasse", "Lohr a. Main".
constexpr std::array qualifiers = {" i ", " a ", " o ", " b ", " v ", " auf der "};

// The name as written in an address book, where the qualifier is often left out: the part
// before "(" or "/" ("Frankfurt (Oder)", "Rothenburg/Oberlausitz") or before a qualifier.
std::string shortName(const std::string& name) {
  std::string normalised = placeKey(name.substr(0, name.find_first_of("(/")));
  for (const std::string_view qualifier : qualifiers) {
    const std::size_t at = normalised.find(qualifier);
    if (at != std::string::npos) normalised.resize(at);
  }
  return normalised;
}

void addName(std::vector<std::string>& names, const std::string& name) {
  addNormalised(names, placeKey(name));
  addNormalised(names, shortName(name));
}

// The file the dynamic loader opened for `library`.
std::string loadedFile(void* library, const std::string& fallback) {
  const link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || *map->l_name == '\0') {
    return fallback;
  }
  return map->l_name;
}

std::string translated(const MessageCatalog& catalog, const std::string& key) {
  const auto entry = catalog.find(key);
  return entry == catalog.end() ? std::string() : entry->second;
}

}  // namespace

TownData loadGeonamesTowns(const TownSources& sources) {
  TownData data;
  const MessageCatalog germanNames = readGermanNames(sources, data.files);
  const LibraryHandle library(dlopen(sources.library.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    throw DataError("cannot load the world gazetteer " + sources.library + ": " + text(dlerror()));
  }
  data.files.push_back(describeFile(loadedFile(library.get(), sources.library)));
  const GeonamesInterface api = bindInterface(library.get(), sources.library);

  std::map<std::string, Country> countries;
  const int count = api.cityCount();
  for (int i = 0; i < count; ++i) {
    City* city = api.city(i);
    if (city == nullptr) continue;
    Town town;
    town.shown = text(api.name(city));
    addName(town.names, town.shown);
    addName(town.names, translated(germanNames, cityId(api, city)));
    town.countryCode = text(api.countryCode(city));
    town.latitude = api.latitude(city);
    town.longitude = api.longitude(city);
    town.population = api.population(city);
    Country& country = countries[town.countryCode];
    if (country.code.empty()) {
      country.code = town.countryCode;
      addNormalised(country.names, normaliseAddress(text(api.country(city))));
      addNormalised(country.names, normaliseAddress(translated(germanNames, town.countryCode)));
    }
    api.freeCity(city);
    if (!town.names.empty()) data.towns.push_back(std::move(town));
  }
  for (auto& [code, country] : countries) data.countries.push_back(std::move(country));
  return data;
}

}  // namespace pelsund
