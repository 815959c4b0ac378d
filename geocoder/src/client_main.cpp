// pelsund, as callers start it: a small program that hands a protocol call ("pelsund ADDRESS
// /q") to the user's lookup service, which holds the indexes open, and hands everything else,
// and a call that the service does not answer, to the whole of pelsund in the same process.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/lookup_client.h"
#include "seam/service_calls.h"

extern char** environ;

int main(int argc, char** argv) {
  pelsund::ServiceCalls calls;
  const pelsund::ClientPrograms programs = pelsund::clientPrograms(calls.ownProgram());
  if (pelsund::serviceMayAnswer(argc, argv)) {
    if (const auto status = pelsund::callLookupService(calls, programs, argc, argv, environ)) {
      return *status;
    }
  }
  calls.replaceProcess(programs.lookup, argv);
  calls.showError("pelsund: cannot run " + programs.lookup + ": " + std::strerror(errno) + "\n");
  return EXIT_FAILURE;
}
