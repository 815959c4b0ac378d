#pragma once

#include <optional>
#include <string>

#include "seam/service_calls.h"

namespace pelsund {

/// The programs that the client `pelsund` hands its work to, found beside it as they are
/// installed (and laid out alike in the build tree).
struct ClientPrograms {
  /// The whole of pelsund: every command, and a protocol call made in its own process.
  std::string lookup;
  /// The user's lookup service.
  std::string service;
};

/// The programs of the client that runs from `self`; empty paths when `self` is.
ClientPrograms clientPrograms(const std::string& self);

/// Whether `arguments` (the program name first) are a protocol call that the service may
/// answer: "ADDRESS... /q".
bool serviceMayAnswer(int count, char** arguments);

/// Hands the protocol call `arguments` (the program name first) to the user's lookup service of
/// the build `programs.service` is, with the variables of `environment` that a lookup reads and
/// the current directory, and delivers its reply as the call itself would: its diagnostics on
/// the standard error, the answer line in the answer file. Returns the exit status; none when
/// the service did not answer, after starting one when none was listening, so that the caller
/// runs the lookup itself. Without $XDG_RUNTIME_DIR, or with one that is not the user's alone,
/// no service is asked or started.
std::optional<int> callLookupService(ServiceCalls& calls, const ClientPrograms& programs, int count,
                                     char** arguments, char** environment);

}  // namespace pelsund
