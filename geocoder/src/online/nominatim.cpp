// Nominatim's /search in its "jsonv2" format: a list of places, best-ranked first, with the
// position as strings in "lat" and "lon", the kind of place in "addresstype" (not sent by
// older servers) and "place_rank" (a string in older servers), the OpenStreetMap tag in
// "category" and "type", and with addressdetails=1 the address parts in "address", the
// country in its "country_code". Servers that ignore format=jsonv2 answer "json": the tag in
// "class" and "type", without "place_rank" and "addresstype". Compatible services answer in
// the same forms.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "online/country_codes.h"
#include "online/osm_tag_ranks.h"
#include "online/services.h"
#include "settings/number_reading.h"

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
    const auto read = readNumber(std::string_view(rank->get_ref<const std::string&>()), 0, 30);
    if (read) value = read.value;
  }
  if (value < 0 || value > 30) throw MalformedReply("a place's place_rank is not a rank");
  return value;
}

std::string_view categoryOf(const nlohmann::json& place) {
  return place.contains("category") ? stringMember(place, "category")
                                    : stringMember(place, "class");
}

// The parts of "address" that name the street, the places around it (the smaller first), in
// the keys Nominatim gives them.
constexpr std::array<const char*, 8> streetKeys{"road",     "pedestrian", "footway", "path",
                                                "cycleway", "bridleway",  "square",  "place"};
constexpr std::array<const char*, 16> townKeys{
    "neighbourhood", "quarter",       "isolated_dwelling", "farm",    "hamlet", "croft",
    "suburb",        "city_district", "borough",           "village", "town",   "city",
    "municipality",  "county",        "state_district",    "state"};

// The place's own name: "name" in jsonv2, else the first part of its display name.
std::string_view nameOf(const nlohmann::json& place) {
  if (const std::string_view name = stringMember(place, "name"); !name.empty()) return name;
  const std::string_view display = stringMember(place, "display_name");
  return display.substr(0, display.find(','));
}

// The address part that the place itself is ("city" of Ottawa), found by its name: what
// jsonv2 tells as "addresstype", for an administrative boundary of the older form, which
// lacks both it and the rank that its admin_level gives.
std::string addressPartNamed(const nlohmann::json& address, std::string_view name) {
  if (!address.is_object() || name.empty()) return {};
  for (const auto& [key, value] : address.items()) {
    if (value.is_string() && value.get_ref<const std::string&>() == name) return key;
  }
  return {};
}

void readAddress(const nlohmann::json& address, Candidate& c) {
  c.countryCode = twoLetterCountry(stringMember(address, "country_code"));
  if (c.countryCode.empty()) c.countryCode = countryOfNamed(stringMember(address, "country"));
  c.houseNumber = stringMember(address, "house_number");
  for (const char* key : streetKeys) {
    if (c.street.empty()) c.street = stringMember(address, key);
  }
  c.postcode = stringMember(address, "postcode");
  for (const char* key : townKeys) {
    if (const std::string_view town = stringMember(address, key); !town.empty()) {
      c.towns.emplace_back(town);
    }
  }
}

}  // namespace

int nominatimAccuracy(const nlohmann::json& place) {
  const auto typeMember = place.find("addresstype");
  if (typeMember != place.end() && !typeMember->is_string()) {
    throw MalformedReply("a place's addresstype is not a string");
  }
  std::string addressType(stringMember(place, "addresstype"));
  const std::string_view category = categoryOf(place);
  const std::string_view type = stringMember(place, "type");
  int rank = placeRank(place);
  if (addressType.empty()) {
    // A postcode has the rank of the area it covers.
    if ((category == "place" && type == "postcode") ||
        (category == "boundary" && type == "postal_code")) {
      return 5;
    }
  }
  // Nominatim interpolates house numbers along the way that an addr:interpolation tags.
  if (category == "place" && type == "house" && stringMember(place, "osm_type") == "way") {
    return 7;
  }
  if (addressType.empty() && rank == 0 && !category.empty()) {
    // The older "json" form: the rank that Nominatim gives the place's tag.
    if (category == "boundary" && type == "administrative") {
      const auto address = place.find("address");
      if (address != place.end()) addressType = addressPartNamed(*address, nameOf(place));
    } else {
      rank = osmTagRanks(category, type).search;
    }
  }
  for (const auto& [entry, accuracy] : accuracyByAddressType) {
    if (entry == addressType) return accuracy;
  }
  if (rank >= 28) return 8;
  if (rank >= 26) return 6;
  if (rank == 25) return 5;
  if (rank >= 13) return 4;
  if (rank >= 10) return 3;
  if (rank >= 5) return 2;
  if (rank >= 1) return 1;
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
  if (reply.is_object() && reply.contains("error")) {
    throw MalformedReply("the server answered with an error");
  }
  if (!reply.is_array()) throw MalformedReply("the answer is not a list of places");
  std::vector<Candidate> results;
  for (const nlohmann::json& place : reply) {
    if (!place.is_object()) throw MalformedReply("a place is not an object");
    Candidate c;
    const double latitude = coordinate(place, "lat");
    setPosition(c, latitude, coordinate(place, "lon"), "lat or lon");
    c.accuracy = nominatimAccuracy(place);
    // A place of no kind that can be mapped is not of the service's form.
    if (c.accuracy == 0 && categoryOf(place).empty()) {
      throw MalformedReply("a place has neither an addresstype nor a rank");
    }
    if (const auto address = place.find("address"); address != place.end()) {
      if (!address->is_object()) throw MalformedReply("a place's address is not an object");
      readAddress(*address, c);
    } else {
      // Without address details the display name lists the places around it.
      std::string_view display = stringMember(place, "display_name");
      for (std::size_t comma; (comma = display.find(',')) != std::string_view::npos;) {
        display.remove_prefix(comma + 1);
        c.towns.emplace_back(display.substr(0, display.find(',')));
      }
    }
    c.name = nameOf(place);
    results.push_back(std::move(c));
  }
  return results;
}

}  // namespace pelsund
