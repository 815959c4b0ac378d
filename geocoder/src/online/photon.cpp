// Photon's /api: a GeoJSON feature collection, best-ranked first, whose properties give the
// kind of place in "type" (house, street, locality, district, city, county, state, country,
// other; not sent before Photon 0.3.3) and the OpenStreetMap tag in "osm_key" and
// "osm_value", the address in "housenumber", "street", "postcode", "city", "district",
// "locality", "county" and "state", and the country in "countrycode" (not sent by older servers)
// and "country", a name in the answer's language.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "online/country_codes.h"
#include "online/osm_tag_ranks.h"
#include "online/services.h"

namespace pelsund {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 8> accuracyByType{{
    {"house", 8},
    {"street", 6},
    {"locality", 4},
    {"district", 4},
    {"city", 4},
    {"county", 3},
    {"state", 2},
    {"country", 1},
}};

int accuracyOfType(std::string_view type) {
  for (const auto& [entry, accuracy] : accuracyByType) {
    if (entry == type) return accuracy;
  }
  return 0;
}

// The type that Photon gives an object of Nominatim's address rank `rank`; empty for "other".
std::string_view typeOfRank(int rank) {
  if (rank >= 29) return "house";
  if (rank >= 26) return "street";
  if (rank >= 22) return "locality";
  if (rank >= 17) return "district";
  if (rank >= 13) return "city";
  if (rank >= 10) return "county";
  if (rank >= 5) return "state";
  if (rank == 4) return "country";
  return {};
}

// The places around a result, the smaller first.
constexpr std::array<const char*, 5> townKeys{"locality", "district", "city", "county", "state"};

void readFeature(const nlohmann::json& p, Candidate& c) {
  c.accuracy = photonAccuracy(p);
  c.countryCode = twoLetterCountry(stringMember(p, "countrycode"));
  if (c.countryCode.empty()) c.countryCode = countryOfNamed(stringMember(p, "country"));
  c.houseNumber = stringMember(p, "housenumber");
  c.street = stringMember(p, "street");
  c.postcode = stringMember(p, "postcode");
  c.name = stringMember(p, "name");
  for (const char* key : townKeys) {
    if (const std::string_view town = stringMember(p, key); !town.empty())
      c.towns.emplace_back(town);
  }
}

}  // namespace

int photonAccuracy(const nlohmann::json& properties) {
  const std::string_view osmKey = stringMember(properties, "osm_key");
  const std::string_view osmValue = stringMember(properties, "osm_value");
  // Photon tags a house number that it interpolated along its street so.
  if (osmValue == "house_number") return 7;
  // A postcode area has the type of the place it lies in.
  if (osmValue == "postcode" || osmKey == "postcode" ||
      (osmKey == "boundary" && osmValue == "postal_code")) {
    return 5;
  }
  // An attraction or a stadium with its house number and street is an address.
  if (!stringMember(properties, "housenumber").empty() &&
      !stringMember(properties, "street").empty()) {
    return 8;
  }
  const std::string_view type = stringMember(properties, "type");
  // Without a type, the one Photon gives: that of the object's address rank.
  return accuracyOfType(type.empty() ? typeOfRank(osmTagRanks(osmKey, osmValue).address) : type);
}

std::string photonUrl(const ServerSettings& settings, const std::string& encodedAddress) {
  std::string url =
      settings.url + "/api?q=" + encodedAddress + "&limit=" + std::to_string(settings.limit);
  // Photon 1.1 and later filter by country; the parameter is repeated for each.
  std::string_view codes = settings.countryCodes;
  while (!codes.empty()) {
    const std::string_view code = codes.substr(0, codes.find(','));
    if (!code.empty()) url += "&countrycode=" + urlEncode(twoLetterCountry(code));
    codes.remove_prefix(std::min(codes.size(), code.size() + 1));
  }
  return url;
}

std::vector<Candidate> photonResults(const nlohmann::json& reply) {
  return geoJsonResults(reply, readFeature);
}

}  // namespace pelsund
