#include "commands/protocol_call.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "chain/configured_chain.h"
#include "chain/source_chain.h"
#include "commands/environment.h"
#include "protocol/request.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

// Written with the system calls, not a file stream: the stream's buffer and locale cost a call
// 2 % of its instructions. False, with errno, when the line is not all in the file.
bool writeAnswer(const std::string& line) {
  const int descriptor = ::open(answerFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(descriptor, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int writeError = written < 0 ? errno : EIO;
      ::close(descriptor);
      errno = writeError;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return ::close(descriptor) == 0;
}

// Every failure, running out of memory included, still ends in an answer line, so that the
// caller reads a failure where it looks for the answer.
Answer answerFor(const Request& request) {
  if (request.addressLength > maxAddressBytes) {
    std::cerr << "pelsund: the address is " << request.addressLength << " bytes long, more than "
              << maxAddressBytes << "; not looked up\n";
    return answerWithout(Status::failure);
  }
  try {
    SourceChain chain(configuredChain(environmentValue).sources);
    return chain.locate(request.address, std::cerr).answer;
  } catch (const std::bad_alloc&) {
    std::cerr << "pelsund: out of memory while looking up the address\n";
  } catch (const std::exception& error) {
    std::cerr << "pelsund: " << error.what() << '\n';
  }
  return answerWithout(Status::failure);
}

}  // namespace

int answerProtocolCall(const std::vector<std::string>& arguments) {
  allocateForOneCall();
  const Request request = readRequest(arguments);
  const std::string line = answerLine(answerFor(request));
  if (!writeAnswer(line)) {
    std::cerr << "pelsund: cannot write " << answerFile << ": " << std::strerror(errno) << '\n';
    return EXIT_FAILURE;
  }
  if (!request.quiet) std::cout << line.substr(0, line.size() - 2) << '\n';
  return EXIT_SUCCESS;
}

}  // namespace pelsund
