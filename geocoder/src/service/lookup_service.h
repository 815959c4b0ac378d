#pragma once

#include <chrono>
#include <string>

#include "seam/service_calls.h"

namespace pelsund {

/// How long the lookup service waits.
struct ServiceTimes {
  /// For the next call, before it ends.
  std::chrono::milliseconds quiet{60'000};
  /// For a caller to send its request, and to take the reply.
  std::chrono::milliseconds peer{2'000};
};

/// A per-user process that answers protocol calls with its indexes held open and their pages
/// in memory, so that a call costs little more than starting its client.
class LookupService {
 public:
  /// The service of `identity`, in the service folder `folder` (see `ServiceCalls`).
  LookupService(ServiceCalls& calls, std::string folder, std::string identity,
                ServiceTimes times = {});

  /// Serves calls at the socket of its identity until none came for the quiet time, a client
  /// asked it to stop or an ending signal came; then removes the socket. Only the user's own
  /// processes are answered, and only when they expect this identity; a caller that sends too
  /// much or too slowly is cut off. Returns the exit status: 0 also when another process
  /// serves this identity already, 1 when the socket cannot be made.
  int run();

 private:
  // Answers the one request of `peer`; true when it asked the service to stop.
  bool serve(int peer);

  ServiceCalls& calls_;
  std::string folder_;
  std::string identity_;
  ServiceTimes times_;
};

}  // namespace pelsund
