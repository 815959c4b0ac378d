// Reading arbitrary answer bodies as each service's: a body is either malformed or gives
// results on the earth, and the answer chosen from them for an address is found with an
// accuracy of the scale, or not found.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "address/address_query.h"
#include "online/address_check.h"
#include "online/service_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelsund;
  if (size == 0) return 0;
  const ServiceKind kinds[] = {ServiceKind::nominatim, ServiceKind::photon, ServiceKind::pelias};
  const ServiceKind kind = kinds[data[0] % 3];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Candidate> candidates;
  try {
    candidates = readReply(kind, body);
  } catch (const MalformedReply&) {
    return 0;
  }
  for (const Candidate& c : candidates) {
    if (!(std::abs(c.latitude) <= 90) || !(std::abs(c.longitude) <= 180)) std::abort();
    if (!c.countryCode.empty() && c.countryCode.size() != 2) std::abort();
  }
  static const AskedAddress asked =
      askedAddress(parseAddressQuery("Kalbacher Hauptstra\xC3\x9F"
                                     "e 10, 60437 Frankfurt, Germany"));
  const Answer answer = chooseAnswer(candidates, asked);
  if (answer.status == Status::found &&
      (answer.accuracy < lowestAccuracy || answer.accuracy > highestAccuracy)) {
    std::abort();
  }
  if (answer.status != Status::found && answer.status != Status::unknown) std::abort();
  return 0;
}
