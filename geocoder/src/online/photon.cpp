// Photon's /api: a GeoJSON feature collection, best-ranked first, whose properties give the
// kind of place in "type" (house, street, locality, district, city, county, state, country,
// other) and the OpenStreetMap tag in "osm_key" and "osm_value", and the country in
// "countrycode".
#include <array>
#include <utility>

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

}  // namespace

int photonAccuracy(std::string_view type, std::string_view osmKey, std::string_view osmValue) {
  // A postcode area has the type of the place it lies in.
  if (osmValue == "postcode" || osmKey == "postcode") return 5;
  for (const auto& [name, accuracy] : accuracyByType) {
    if (name == type) return accuracy;
  }
  if (osmKey == "building") return 8;
  if (osmKey == "highway") return 6;
  return 0;
}

std::string photonUrl(const ServerSettings& settings, const std::string& encodedAddress) {
  std::string url =
      settings.url + "/api?q=" + encodedAddress + "&limit=" + std::to_string(settings.limit);
  if (!settings.acceptLanguage.empty()) {
    url += "&lang=" + urlEncode(primaryLanguage(settings.acceptLanguage));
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
      "countrycode");
}

}  // namespace pelsund
