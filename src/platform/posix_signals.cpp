#include "platform/posix_signals.h"

namespace tarvek {
namespace {

// The one piece of state a signal handler can reach: it cannot be handed an object.
volatile std::sig_atomic_t breakFlag = 0;

extern "C" void noteBreak(int) { breakFlag = 1; }

void handleWithBreakFlag(int signalNumber) {
  struct sigaction current {};
  sigaction(signalNumber, nullptr, &current);
  // A signal ignored when the program started (nohup, a background job) stays ignored.
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = noteBreak;
  sigemptyset(&action.sa_mask);
  // The break is acted on at the next break check, never inside a read or write; restarting
  // the interrupted call spares every file and console operation an EINTR path of its own.
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

volatile std::sig_atomic_t& breakSignalFlag() noexcept { return breakFlag; }

void installBreakHandlers() {
  handleWithBreakFlag(SIGINT);
  handleWithBreakFlag(SIGTERM);
  handleWithBreakFlag(SIGHUP);
  // A closed output pipe then fails the write, which console output ignores, instead of
  // ending the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace tarvek
