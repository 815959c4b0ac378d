// Nominatim's /search in its "jsonv2" format: a list of places, best-ranked first, with the
// position as strings in "lat" and "lon", the kind of place in "addresstype" (not sent by
// older servers) and "place_rank" (a string in older servers), and with addressdetails=1 the
// country in "address"."country_code". Compatible services answer in the same form.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "online/country_codes.h"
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

double coordinate(const nlohmann::json& place, const char* key) {
  const auto value = place.find(key);
  if (value == place.end() || !value->is_string()) {
    throw MalformedReply(std::string("a place's ") + key + " is not a string");
  }
  const std::optional<double> number = readCoordinate(value->get_ref<const std::string&>());
  if (!number) throw MalformedReply(std::string("a place's ") + key + " is not a number");
  return *number;
}

// The rank as a number or as a string of digits; 0 when the place has none.
int placeRank(const nlohmann::json& place) {
  const auto rank = place.find("place_rank");
  if (rank == place.end()) return 0;
  int value = -1;
  if (rank->is_number_integer()) {
    value = static_cast<int>(std::clamp<std::int64_t>(rank->get<std::int64_t>(), -1, 31));
  } else if (rank->is_string()) {
    const std::string& text = rank->get_ref<const std::string&>();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) value = -1;
  }
  if (value < 0 || value > 30) throw MalformedReply("a place's place_rank is not a rank");
  return value;
}

// Nominatim interpolates house numbers along the way that an addr:interpolation line tags.
bool interpolated(const nlohmann::json& place) {
  const std::string_view category =
      place.contains("category") ? stringMember(place, "category") : stringMember(place, "class");
  return category == "place" && stringMember(place, "type") == "house" &&
         stringMember(place, "osm_type") == "way";
}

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
    const double latitude = coordinate(place, "lat");
    setPosition(c, latitude, coordinate(place, "lon"), "lat or lon");
    c.accuracy = nominatimAccuracy(stringMember(place, "addresstype"), placeRank(place));
    // A place of no kind that can be mapped is not of the service's form.
    if (c.accuracy == 0) throw MalformedReply("a place has neither an addresstype nor a rank");
    if (interpolated(place)) c.accuracy = 7;
    if (const auto address = place.find("address");
        address != place.end() && address->is_object()) {
      c.countryCode = twoLetterCountry(stringMember(*address, "country_code"));
    }
    results.push_back(std::move(c));
  }
  return results;
}

}  // namespace pelsund
