// Pelias's /v1/search: a GeoJSON feature collection, best-ranked first, whose properties give
// the kind of place in "layer", how it was matched in "match_type" (exact, interpolated,
// fallback), the address in "housenumber", "street", "postalcode", "locality" and the areas
// around it, and the country in "country_code" or, before mid-2021, only as alpha-3 in
// "dependency_a" (a dependent territory) or "country_a", and by name in "country". A query it
// cannot take is answered with a collection without features and the reasons in
// "geocoding"."errors", with status 400 or, from some front ends, 200.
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

// The places around a result, the smaller first.
constexpr std::array<const char*, 7> townKeys{
    "neighbourhood", "borough", "locality", "localadmin", "county", "macrocounty", "region"};

std::string countryOf(const nlohmann::json& p) {
  // A dependent territory has an ISO code of its own, which an address names.
  for (const char* key : {"country_code", "dependency_a", "country_a"}) {
    if (std::string code = twoLetterCountry(stringMember(p, key)); !code.empty()) return code;
  }
  return countryOfNamed(stringMember(p, "country"));
}

void readFeature(const nlohmann::json& p, Candidate& c) {
  c.accuracy = peliasAccuracy(stringMember(p, "layer"), stringMember(p, "match_type"));
  c.countryCode = countryOf(p);
  c.houseNumber = stringMember(p, "housenumber");
  c.street = stringMember(p, "street");
  c.postcode = stringMember(p, "postalcode");
  c.name = stringMember(p, "name");
  for (const char* key : townKeys) {
    if (const std::string_view town = stringMember(p, key); !town.empty())
      c.towns.emplace_back(town);
  }
}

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
  if (reply.is_object()) {
    const auto geocoding = reply.find("geocoding");
    if (geocoding != reply.end() && geocoding->is_object()) {
      const auto errors = geocoding->find("errors");
      // Whatever the status: an error is no "not found" to keep.
      if (errors != geocoding->end() && !(errors->is_array() && errors->empty())) {
        throw MalformedReply("the server answered with an error");
      }
    }
  }
  return geoJsonResults(reply, readFeature);
}

}  // namespace pelsund
