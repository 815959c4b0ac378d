#include "online/server_settings.h"

namespace pelsund {

const char* serviceName(ServiceKind kind) {
  switch (kind) {
    case ServiceKind::Nominatim:
      return "nominatim";
    case ServiceKind::Photon:
      return "photon";
    case ServiceKind::Pelias:
      return "pelias";
  }
  return "";
}

std::optional<ServiceKind> serviceKind(const std::string& kind) {
  for (const ServiceKind k : {ServiceKind::Nominatim, ServiceKind::Photon, ServiceKind::Pelias}) {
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
