// Nominatim's /search in its "jsonv2" format: a list of places, best-ranked first, with the
// position as strings in "lat" and "lon", the kind of place in "addresstype" and "place_rank",
// and with addressdetails=1 the country in "address"."country_code". Compatible services
// answer in the same form.
#include <array>
#include <utility>

#include "address/char_folding.h"
#include "online/services.h"

namespace pelsund {
namespace {

// The address types that say more than their place rank: a postcode or a road has the rank of
// the area it covers.
constexpr std::array<std::pair<std::string_view, int>, 27> accuracyByAddressType{{
    {"house", 8},          {"building", 8},
    {"amenity", 8},        {"shop", 8},
    {"tourism", 8},        {"office", 8},
    {"road", 6},           {"postcode", 5},
    {"city_block", 4},     {"residential", 4},
    {"neighbourhood", 4},  {"quarter", 4},
    {"hamlet", 4},         {"isolated_dwelling", 4},
    {"croft", 4},          {"farm", 4},
    {"village", 4},        {"suburb", 4},
    {"borough", 4},        {"city_district", 4},
    {"town", 4},           {"city", 4},
    {"municipality", 4},   {"county", 3},
    {"state_district", 3}, {"state", 2},
    {"country", 1},
}};

}  // namespace

int nominatimAccuracy(std::string_view addressType, int placeRank) {
  for (const auto& [type, accuracy] : accuracyByAddressType) {
    if (type == addressType) return accuracy;
  }
  if (placeRank >= 28) return 8;
  if (placeRank >= 26) return 6;
  if (placeRank == 25) return 5;
  if (placeRank >= 13) return 4;
  if (placeRank >= 10) return 3;
  if (placeRank >= 5) return 2;
  if (placeRank >= 1) return 1;
  return 0;
}

std::string nominatimUrl(const ServerSettings& settings, const std::string& encodedAddress) {
  std::string url = settings.url + "/search?q=" + encodedAddress +
                    "&format=jsonv2&addressdetails=1&limit=" + std::to_string(settings.limit);
  if (!settings.email.empty()) url += "&email=" + urlEncode(settings.email);
  if (!settings.acceptLanguage.empty()) {
    url += "&accept-language=" + urlEncode(settings.acceptLanguage);
  }
  if (!settings.countryCodes.empty()) url += "&countrycodes=" + urlEncode(settings.countryCodes);
  return url;
}

std::vector<Candidate> nominatimResults(const nlohmann::json& reply) {
  if (!reply.is_array()) throw MalformedReply("the answer is not a list of places");
  std::vector<Candidate> results;
  for (const nlohmann::json& place : reply) {
    if (!place.is_object()) throw MalformedReply("a place is not an object");
    Candidate c;
    c.latitude = readCoordinate(stringMember(place, "lat"));
    c.longitude = readCoordinate(stringMember(place, "lon"));
    const auto rank = place.find("place_rank");
    c.accuracy =
        nominatimAccuracy(stringMember(place, "addresstype"),
                          rank != place.end() && rank->is_number_integer() ? rank->get<int>() : 0);
    if (const auto address = place.find("address");
        address != place.end() && address->is_object()) {
      c.countryCode = asciiUpper(stringMember(*address, "country_code"));
    }
    results.push_back(std::move(c));
  }
  return results;
}

}  // namespace pelsund
