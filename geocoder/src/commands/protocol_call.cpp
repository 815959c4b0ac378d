#include "commands/protocol_call.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "chain/configured_chain.h"
#include "chain/source_chain.h"
#include "commands/environment.h"
#include "protocol/answer_file.h"
#include "protocol/request.h"
#include "sqlite/sqlite.h"

namespace pelsund {

std::optional<std::string> protocolAnswerLine(const Request& request,
                                              const char* (*lookup)(const char*),
                                              std::ostream& diagnostics, ChainCheck mayUse) {
  // Every failure, running out of memory included, still ends in an answer line, so that the
  // caller reads a failure where it looks for the answer.
  if (request.addressLength > maxAddressBytes) {
    diagnostics << "pelsund: the address is " << request.addressLength << " bytes long, more than "
                << maxAddressBytes << "; not looked up\n";
    return answerLine(answerWithout(Status::failure));
  }
  try {
    const ConfiguredChain configured = configuredChain(lookup);
    if (mayUse != nullptr && !mayUse(configured)) return std::nullopt;
    SourceChain chain(configured.sources);
    return answerLine(chain.locate(request.address, diagnostics).answer);
  } catch (const std::bad_alloc&) {
    diagnostics << "pelsund: out of memory while looking up the address\n";
  } catch (const std::exception& error) {
    diagnostics << "pelsund: " << error.what() << '\n';
  }
  return answerLine(answerWithout(Status::failure));
}

int answerProtocolCall(const std::vector<std::string>& arguments) {
  allocateForOneCall();
  const Request request = readRequest(arguments);
  const std::string line = *protocolAnswerLine(request, environmentValue, std::cerr);
  if (!writeAnswerFile(line)) {
    std::cerr << answerFileFailure(errno);
    return EXIT_FAILURE;
  }
  if (!request.quiet) std::cout << line.substr(0, line.size() - 2) << '\n';
  return EXIT_SUCCESS;
}

}  // namespace pelsund
