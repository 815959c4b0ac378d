// Photon's /api: a GeoJSON feature collection, best-ranked first, whose properties give the
// kind of place in "type" (house, street, locality, district, city, county, state, country,
// other; not sent before Photon 0.3.3) and the OpenStreetMap tag in "osm_key" and
// "osm_value", and the country in "countrycode".
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "online/country_codes.h"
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

// The places of the answers without a type, by their tag's value.
constexpr std::array<std::pair<std::string_view, int>, 11> accuracyByPlace{{
    {"house", 8},
    {"city", 4},
    {"town", 4},
    {"village", 4},
    {"hamlet", 4},
    {"suburb", 4},
    {"neighbourhood", 4},
    {"locality", 4},
    {"county", 3},
    {"state", 2},
    {"country", 1},
}};

int accuracyIn(const auto& table, std::string_view name) {
  for (const auto& [entry, accuracy] : table) {
    if (entry == name) return accuracy;
  }
  return 0;
}

}  // namespace

int photonAccuracy(std::string_view type, std::string_view osmKey, std::string_view osmValue) {
  // Photon tags a house number that it interpolated along its street so.
  if (osmValue == "house_number") return 7;
  // A postcode area has the type of the place it lies in.
  if (osmValue == "postcode" || osmKey == "postcode" ||
      (osmKey == "boundary" && osmValue == "postal_code")) {
    return 5;
  }
  if (!type.empty()) {
    if (const int accuracy = accuracyIn(accuracyByType, type)) return accuracy;
  } else if (osmKey == "place") {
    if (const int accuracy = accuracyIn(accuracyByPlace, osmValue)) return accuracy;
  }
  if (osmKey == "building") return 8;
  if (osmKey == "highway") return 6;
  return 0;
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
  return geoJsonResults(
      reply,
      [](const nlohmann::json& p) {
        return photonAccuracy(stringMember(p, "type"), stringMember(p, "osm_key"),
                              stringMember(p, "osm_value"));
      },
      [](const nlohmann::json& p) { return twoLetterCountry(stringMember(p, "countrycode")); });
}

}  // namespace pelsund
