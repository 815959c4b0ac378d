#pragma once

#include <optional>
#include <string>

#include "online/http_client.h"

namespace pelsund {

/// The geocoding services pelsund can ask, each in its own request and answer format.
enum class ServiceKind { nominatim, photon, pelias };

/// The name of `kind` as written in the configuration ("nominatim", ...).
const char* serviceName(ServiceKind kind);

/// The kind of service that a source kind names, if it names one.
std::optional<ServiceKind> serviceKind(const std::string& kind);

/// One geocoding server and how to ask it.
struct ServerSettings {
  ServiceKind kind = ServiceKind::nominatim;
  /// The server's base URL, a path prefix included, without a trailing slash.
  std::string url;
  /// A contact address, sent in the User-Agent and, where the service takes it, as a parameter.
  std::string email;
  /// Preferred languages of the names in the answer, as in the HTTP header of that name.
  std::string acceptLanguage;
  /// ISO 3166 codes, comma-separated, that limit the search where the service can.
  std::string countryCodes;
  /// How many results to ask for: the best-ranked valid one of them is taken.
  int limit = 5;
  /// Sent to Pelias services that want one.
  std::string apiKey;
  /// Requests per second at most, over all processes.
  double rate = 1;
  HttpSettings http;
};

/// The User-Agent of pelsund: its name and version and, when given, the contact address.
std::string userAgent(const std::string& email);

}  // namespace pelsund
