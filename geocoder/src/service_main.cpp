// pelsund-service: the user's lookup service, which the client pelsund starts on a call that
// finds none listening. It answers protocol calls at a socket in $XDG_RUNTIME_DIR/pelsund and
// ends after a quiet minute.
#include <cstdlib>

#include "seam/service_calls.h"
#include "service/lookup_service.h"
#include "sqlite/sqlite.h"
#include "wire/service_identity.h"

int main() {
  pelsund::ServiceCalls calls;
  pelsund::skipMemoryCounting();
  pelsund::keepImmutableConnections();
  // Its identity is the file it runs from, as the client that started it saw that file.
  const auto stamp = calls.stampOf("/proc/self/exe");
  const auto folder = calls.serviceFolder(std::getenv("XDG_RUNTIME_DIR"), true);
  if (!stamp || !folder || !calls.changeDirectory("/")) return EXIT_FAILURE;
  calls.catchEndingSignals();
  pelsund::LookupService service(calls, *folder, pelsund::serviceIdentity(*stamp));
  return service.run();
}
