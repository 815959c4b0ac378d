#include "protocol/answer_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelsund {

// Written with the system calls, not a file stream: the stream's buffer and locale cost a call
// 2 % of its instructions.
bool writeAnswerFile(std::string_view line) {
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

std::string answerFileFailure(int error) {
  return std::string("pelsund: cannot write ") + answerFile + ": " + std::strerror(error) + '\n';
}

}  // namespace pelsund
