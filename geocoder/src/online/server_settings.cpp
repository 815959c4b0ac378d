/*
 * Maps service kinds to their configured names and back, and builds the User-Agent text from the
 * contact address.
 */
#include "online/server_settings.h"

namespace pelsund {

const char* serviceName(ServiceKind kind) {
  switch (kind) {
    case ServiceKind::nominatim:
      return "nominatim";
    case ServiceKind::photon:
      return "photon";
    case ServiceKind::pelias:
      return "pelias";
  }
  return "";
}

// Compares through serviceName, so each name is spelled once; the match is exact, and "Photon"
// gives nullopt.
std::optional<ServiceKind> serviceKind(const std::string& kind) {
  for (const ServiceKind k : {ServiceKind::nominatim, ServiceKind::photon, ServiceKind::pelias}) {
    if (kind == serviceName(k)) return k;
  }
  return std::nullopt;
}

std::string userAgent(const std::string& email) {
  std::string agent = "pelsund/" PELSUND_VERSION;
  if (!email.empty()) agent += " (" + email + ")";
  return agent;
}

}  // namespace pelsund
