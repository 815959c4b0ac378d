#include "platform/posix_console_device.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

namespace tarvek {
namespace {

constexpr int inputFd = 0;
constexpr int outputFd = 1;
constexpr int errorFd = 2;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The character set is read from the user's locale; the program itself goes on in the "C"
// locale, so no library call it makes changes its behaviour with the user's settings.
bool localeUsesUtf8() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

/// Puts the terminal into single-key mode for as long as it lives, then back as it was.
class SingleKeyMode {
 public:
  SingleKeyMode() {
    active_ = tcgetattr(inputFd, &saved_) == 0;
    if (!active_) return;
    termios singleKey = saved_;
    // Without ISIG, Ctrl+C is a key like any other and answers the prompt.
    singleKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    singleKey.c_cc[VMIN] = 1;
    singleKey.c_cc[VTIME] = 0;
    active_ = tcsetattr(inputFd, TCSANOW, &singleKey) == 0;
  }
  SingleKeyMode(const SingleKeyMode&) = delete;
  SingleKeyMode& operator=(const SingleKeyMode&) = delete;
  ~SingleKeyMode() {
    if (active_) tcsetattr(inputFd, TCSANOW, &saved_);
  }

  bool active() const { return active_; }

 private:
  termios saved_{};
  bool active_ = false;
};

}  // namespace

PosixConsoleDevice::PosixConsoleDevice()
    : outputIsTerminal_(isatty(outputFd) == 1),
      inputIsTerminal_(isatty(inputFd) == 1),
      terminalUsesUtf8_(localeUsesUtf8()) {}

void PosixConsoleDevice::write(std::string_view bytes) { writeAll(outputFd, bytes); }

void PosixConsoleDevice::writeDiagnostic(std::string_view line) {
  std::string withEnd(line);
  withEnd += '\n';
  writeAll(errorFd, withEnd);
}

void PosixConsoleDevice::discardTypedInput() { tcflush(inputFd, TCIFLUSH); }

void PosixConsoleDevice::waitForKey() {
  const SingleKeyMode mode;
  if (!mode.active()) return;
  // poll, unlike read, is never restarted after a signal handler, so SIGTERM or SIGHUP
  // end the wait instead of leaving the program waiting for a key.
  pollfd input{inputFd, POLLIN, 0};
  if (poll(&input, 1, -1) <= 0 || (input.revents & POLLIN) == 0) return;
  char key = 0;
  while (read(inputFd, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace tarvek
