#include "wire/service_identity.h"

#include <cstdio>

namespace pelsund {
namespace {

// Raised whenever the frames change.
constexpr int frameVersion = 1;

// FNV-1a: names the identity in a few characters, which the socket path must fit in; the
// service compares the whole identity.
std::string shortName(const std::string& identity) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : identity) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

}  // namespace

std::string serviceIdentity(const ProgramStamp& service) {
  return "pelsund " PELSUND_VERSION " frames " + std::to_string(frameVersion) + " service " +
         std::to_string(service.device) + ":" + std::to_string(service.inode) + ":" +
         std::to_string(service.size) + ":" + std::to_string(service.modifiedNanoseconds);
}

std::string socketName(const std::string& identity) {
  return "lookup-" + shortName(identity) + ".socket";
}

std::string lockName(const std::string& identity) {
  return "lookup-" + shortName(identity) + ".lock";
}

}  // namespace pelsund
