#include "online/service_reply.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "online/services.h"

namespace pelsund {
namespace {

bool valid(const Candidate& c) {
  return c.accuracy >= lowestAccuracy && c.accuracy <= highestAccuracy;
}

bool contradicts(const Candidate& c, const std::string& namedCountry) {
  return !c.countryCode.empty() && !namedCountry.empty() && c.countryCode != namedCountry;
}

}  // namespace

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

Answer chooseAnswer(const std::vector<Candidate>& candidates, const std::string& namedCountry) {
  for (const Candidate& c : candidates) {
    if (valid(c) && !contradicts(c, namedCountry)) {
      return foundAt(c.latitude, c.longitude, c.accuracy);
    }
  }
  return answerWithout(Status::unknown);
}

std::optional<double> readCoordinate(std::string_view text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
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
                                      int (*accuracyOf)(const nlohmann::json& properties),
                                      std::string (*countryOf)(const nlohmann::json& properties)) {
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
    c.accuracy = accuracyOf(*properties);
    c.countryCode = countryOf(*properties);
    results.push_back(std::move(c));
  }
  return results;
}

}  // namespace pelsund
