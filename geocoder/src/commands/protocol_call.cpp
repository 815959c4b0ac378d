/*
 * Answers one call from another program by reading the request, asking the configured chain and
 * writing the answer line to a file, then to standard output unless the request is quiet. A
 * DataError becomes an answer with the failure status, so a line is written then as well.
 */
#include "commands/protocol_call.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "chain/configured_chain.h"
#include "chain/source_chain.h"
#include "commands/environment.h"
#include "data_error.h"
#include "protocol/request.h"

namespace pelsund {
namespace {

bool writeAnswer(const std::string& line) {
  std::ofstream out(answerFile, std::ios::binary | std::ios::trunc);
  out << line;
  // Closing writes out what is still buffered, so that an error there shows in fail(); the
  // destructor would hide it.
  out.close();
  return !out.fail();
}

Answer answerFor(const std::string& address) {
  try {
    SourceChain chain(configuredChain(environmentValue).sources);
    return chain.locate(address, std::cerr).answer;
  } catch (const DataError& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
    return answerWithout(Status::failure);
  }
}

}  // namespace

int answerProtocolCall(const std::vector<std::string>& arguments) {
  const Request request = readRequest(arguments);
  const std::string line = answerLine(answerFor(request.address));
  if (!writeAnswer(line)) {
    std::cerr << "pelsund: cannot write " << answerFile << ": " << std::strerror(errno) << '\n';
    return EXIT_FAILURE;
  }
  if (!request.quiet) std::cout << line.substr(0, line.size() - 2) << '\n';
  return EXIT_SUCCESS;
}

}  // namespace pelsund
