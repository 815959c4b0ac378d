/*
 * Starts a program behind a pseudo-terminal and talks to it through the master side. All reading
 * goes through one method that appends to the collected output and notes when the far side has
 * closed; the waiting methods repeat it against a fixed deadline, so time already spent counts.
 * The exit status is collected once and kept, which also tells the destructor whether a child is
 * left to kill.
 */
#include "support/pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tarvek {
namespace {

using Clock = std::chrono::steady_clock;

// A changed variable is first left out of the inherited entries and then added again if it has a
// value, so no name appears with both its old and its new value.
std::vector<std::string> changedEnvironment(const PtySession::EnvironmentChanges& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers lead into `texts`, which must outlive them unchanged. The closing null is how exec
// finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Never negative, because poll takes a negative timeout as waiting without limit.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                       const std::string& workingDirectory) {
  // Everything the child needs is prepared before the fork: after it, only exec follows.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> entries = changedEnvironment(environment);
  std::vector<char*> argumentPointers = pointersTo(arguments);
  std::vector<char*> entryPointers = pointersTo(entries);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;

  child_ = forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (child_ == 0) {
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(127);
    execvpe(argumentPointers[0], argumentPointers.data(), entryPointers.data());
    // _exit skips the exit handlers and stream buffers copied from the test process, which must
    // not run or be flushed twice.
    _exit(127);
  }
}

PtySession::~PtySession() {
  // A stored status means the child was already reaped, and its process number may by now belong
  // to another process.
  if (!exitStatus_) {
    kill(child_, SIGKILL);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close(master_);
}

bool PtySession::readSome(std::chrono::milliseconds timeout) {
  if (closed_) return false;
  pollfd terminal{master_, POLLIN, 0};
  const int ready = poll(&terminal, 1, static_cast<int>(timeout.count()));
  // Nothing arrived in time, or poll was interrupted: the terminal still counts as open, and the
  // caller checks its own deadline.
  if (ready <= 0) return true;
  char buffer[4096];
  const ssize_t count = read(master_, buffer, sizeof buffer);
  if (count > 0) {
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
  // Linux reports the closed far side as EIO.
  if (count < 0 && errno == EINTR) return true;
  closed_ = true;
  return false;
}

bool PtySession::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  // Searches everything read so far, so text that came earlier is found at once, and so is text
  // split over two reads.
  while (output_.find(text) == std::string::npos) {
    const std::chrono::milliseconds left = remaining(deadline);
    if (left.count() == 0 || !readSome(left)) break;
  }
  return output_.find(text) != std::string::npos;
}

bool PtySession::readToEnd(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (readSome(remaining(deadline))) {
    if (remaining(deadline).count() == 0) break;
  }
  return closed_;
}

void PtySession::sendKeys(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("writing to the terminal: ") + std::strerror(errno));
    }
    // The terminal may take only part of the keys; the loop sends the rest.
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::optional<int> PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!exitStatus_) {
    int status = 0;
    const pid_t ended = waitpid(child_, &status, WNOHANG);
    if (ended == child_) {
      // A child ended by signal 9 gives 137. Its last output may still be unread here; readToEnd
      // can collect it.
      exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    const std::chrono::milliseconds left = remaining(deadline);
    if (left.count() == 0) break;
    // Reading keeps a chatty program from blocking on a full terminal.
    if (!readSome(std::min(left, std::chrono::milliseconds(20)))) {
      // Once the terminal is closed, readSome returns at once; the pause keeps this loop from
      // spinning until the child ends.
      usleep(1000);
    }
  }
  return exitStatus_;
}

}  // namespace tarvek
