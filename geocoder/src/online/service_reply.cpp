#include "online/service_reply.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "address/country_names.h"
#include "address/normalise.h"
#include "online/services.h"
#include "settings/number_reading.h"

namespace pelsund {

std::string searchUrl(const ServerSettings& settings, std::string_view utf8Address) {
  const std::string encoded = urlEncode(std::string(utf8Address));
  switch (settings.kind) {
    case ServiceKind::nominatim:
      return nominatimUrl(settings, encoded);
    case ServiceKind::photon:
      return photonUrl(settings, encoded);
    case ServiceKind::pelias:
      return peliasUrl(settings, encoded);
  }
  return {};
}

std::vector<std::string> searchHeaders(const ServerSettings& settings) {
  // Photon answers an unknown lang= with 400, but falls back quietly from the header.
  if (settings.kind == ServiceKind::photon && !settings.acceptLanguage.empty()) {
    return {"Accept-Language: " + settings.acceptLanguage};
  }
  return {};
}

std::vector<Candidate> readReply(ServiceKind kind, std::string_view body) {
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (reply.is_discarded()) throw MalformedReply("the answer is not JSON");
  switch (kind) {
    case ServiceKind::nominatim:
      return nominatimResults(reply);
    case ServiceKind::photon:
      return photonResults(reply);
    case ServiceKind::pelias:
      return peliasResults(reply);
  }
  return {};
}

std::optional<double> readCoordinate(std::string_view text) {
  // Any finite value: the range is the position's, checked with both coordinates.
  const auto read =
      readNumber(text, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
  if (!read) return {};
  return read.value;
}

void setPosition(Candidate& candidate, double latitude, double longitude, const char* what) {
  if (!(std::abs(latitude) <= 90) || !(std::abs(longitude) <= 180)) {
    throw MalformedReply(std::string("a result's ") + what + " is out of range");
  }
  candidate.latitude = latitude;
  candidate.longitude = longitude;
}

std::string primaryLanguage(const std::string& acceptLanguage) {
  return acceptLanguage.substr(0, acceptLanguage.find_first_of(",;- "));
}

std::string_view stringMember(const nlohmann::json& object, const char* key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) return {};
  return member->get_ref<const std::string&>();
}

std::vector<Candidate> geoJsonResults(const nlohmann::json& reply,
                                      void (*read)(const nlohmann::json& properties,
                                                   Candidate& result)) {
  if (!reply.is_object() || !reply.contains("features") || !reply["features"].is_array()) {
    throw MalformedReply("the answer is not a GeoJSON feature collection");
  }
  std::vector<Candidate> results;
  for (const nlohmann::json& feature : reply["features"]) {
    if (!feature.is_object()) throw MalformedReply("a feature is not an object");
    const auto properties = feature.find("properties");
    const auto geometry = feature.find("geometry");
    if (properties == feature.end() || !properties->is_object() || geometry == feature.end() ||
        !geometry->is_object()) {
      throw MalformedReply("a feature lacks its properties or geometry");
    }
    const auto coordinates = geometry->find("coordinates");
    // GeoJSON gives the longitude first, and may add an altitude.
    if (coordinates == geometry->end() || !coordinates->is_array() || coordinates->size() < 2 ||
        !(*coordinates)[0].is_number() || !(*coordinates)[1].is_number()) {
      throw MalformedReply("a feature's coordinates are not two numbers");
    }
    Candidate c;
    setPosition(c, (*coordinates)[1].get<double>(), (*coordinates)[0].get<double>(), "coordinates");
    read(*properties, c);
    results.push_back(std::move(c));
  }
  return results;
}

std::string countryOfNamed(std::string_view name) {
  // Names in several languages stand side by side, parted by a slash.
  while (!name.empty()) {
    const std::size_t slash = std::min(name.find('/'), name.size());
    if (std::string code = countryOfName(normaliseAddress(name.substr(0, slash))); !code.empty()) {
      return code;
    }
    name.remove_prefix(std::min(name.size(), slash + 1));
  }
  return {};
}

}  // namespace pelsund
