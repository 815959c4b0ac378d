// Pelias's /v1/search: a GeoJSON feature collection, best-ranked first, whose properties give
// the kind of place in "layer", how it was matched in "match_type" (exact, interpolated,
// fallback) and the country in "country_code" or, before mid-2021, only as alpha-3 in
// "dependency_a" (a dependent territory) or "country_a".
#include <array>
#include <string>
#include <utility>

#include "online/country_codes.h"
#include "online/services.h"

namespace pelsund {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 14> accuracyByLayer{{
    {"venue", 9},
    {"address", 8},
    {"street", 6},
    {"postalcode", 5},
    {"microhood", 4},
    {"neighbourhood", 4},
    {"borough", 4},
    {"locality", 4},
    {"localadmin", 4},
    {"county", 3},
    {"macrocounty", 3},
    {"region", 2},
    {"macroregion", 2},
    {"country", 1},
}};

}  // namespace

int peliasAccuracy(std::string_view layer, std::string_view matchType) {
  // An interpolated house number lies somewhere along its street: better than the street,
  // not as good as a surveyed address.
  if (layer == "address" && matchType == "interpolated") return 7;
  for (const auto& [name, accuracy] : accuracyByLayer) {
    if (name == layer) return accuracy;
  }
  if (layer == "dependency") return 1;
  return 0;
}

std::string peliasUrl(const ServerSettings& settings, const std::string& encodedAddress) {
  std::string url = settings.url + "/v1/search?text=" + encodedAddress +
                    "&size=" + std::to_string(settings.limit);
  if (!settings.apiKey.empty()) url += "&api_key=" + urlEncode(settings.apiKey);
  if (!settings.acceptLanguage.empty()) {
    url += "&lang=" + urlEncode(primaryLanguage(settings.acceptLanguage));
  }
  if (!settings.countryCodes.empty()) {
    url += "&boundary.country=" + urlEncode(settings.countryCodes);
  }
  return url;
}

std::vector<Candidate> peliasResults(const nlohmann::json& reply) {
  return geoJsonResults(
      reply,
      [](const nlohmann::json& p) {
        return peliasAccuracy(stringMember(p, "layer"), stringMember(p, "match_type"));
      },
      [](const nlohmann::json& p) {
        // A dependent territory has an ISO code of its own, which an address names.
        for (const char* key : {"country_code", "dependency_a", "country_a"}) {
          if (std::string code = twoLetterCountry(stringMember(p, key)); !code.empty()) return code;
        }
        return std::string();
      });
}

}  // namespace pelsund
