#pragma once

// The request and answer formats of the three services, one file each; service_reply.cpp
// chooses between them.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "online/service_reply.h"

namespace pelsund {

/// The search URLs: the address and the settings that the service has as query parameters.
std::string nominatimUrl(const ServerSettings& settings, const std::string& encodedAddress);
std::string photonUrl(const ServerSettings& settings, const std::string& encodedAddress);
std::string peliasUrl(const ServerSettings& settings, const std::string& encodedAddress);

/// The results of a parsed answer; they throw `MalformedReply` when it is not of the form.
std::vector<Candidate> nominatimResults(const nlohmann::json& reply);
std::vector<Candidate> photonResults(const nlohmann::json& reply);
std::vector<Candidate> peliasResults(const nlohmann::json& reply);

/// The accuracy on pelsund's scale of a Nominatim place, a Photon feature's properties and a
/// Pelias result's layer; 0 for a kind of result that maps to none.
int nominatimAccuracy(const nlohmann::json& place);
int photonAccuracy(const nlohmann::json& properties);
int peliasAccuracy(std::string_view layer, std::string_view matchType);

/// The ISO 3166 code of the country that a server names `name`, in any of the languages of
/// `countryOfName`; a name given in several languages ("België / Belgique / Belgien") is read in
/// each. Empty when none is known.
std::string countryOfNamed(std::string_view name);

/// The first tag of an Accept-Language list ("de" of "de-CH,de;q=0.9"), for the services that
/// take one language.
std::string primaryLanguage(const std::string& acceptLanguage);

/// The results of a GeoJSON feature collection, as Photon and Pelias answer: each feature's
/// position, and what `read` takes from its properties (accuracy, country, address). Throws
/// `MalformedReply` when `reply` is no such collection.
std::vector<Candidate> geoJsonResults(const nlohmann::json& reply,
                                      void (*read)(const nlohmann::json& properties,
                                                   Candidate& result));

/// The string member `key` of `object`, empty when it is missing or not a string.
std::string_view stringMember(const nlohmann::json& object, const char* key);

}  // namespace pelsund
