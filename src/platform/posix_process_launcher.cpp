#include "platform/posix_process_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

extern char** environ;

namespace tarvek {
namespace {

// How long the child and what it started have after a break signal was passed on to them,
// before they are killed: a geocoder that hangs must not hold the run.
constexpr auto passOnGrace = std::chrono::seconds(1);
// How long one look for a signal lasts; the child's end is looked for after each.
constexpr timespec lookStep{0, 100'000'000};

/// Ignores SIGQUIT for as long as it lives, then puts the former action back.
class QuitIgnored {
 public:
  QuitIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  QuitIgnored(const QuitIgnored&) = delete;
  QuitIgnored& operator=(const QuitIgnored&) = delete;
  ~QuitIgnored() { sigaction(SIGQUIT, &savedQuit_, nullptr); }

 private:
  struct sigaction savedQuit_ {};
};

/// Blocks the break signals and SIGCHLD for as long as it lives, so that the wait takes them
/// itself, then puts the former mask back.
class SignalsForTheWait {
 public:
  SignalsForTheWait() {
    sigemptyset(&taken_);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&taken_, signalNumber);
    sigprocmask(SIG_BLOCK, &taken_, &saved_);
  }
  SignalsForTheWait(const SignalsForTheWait&) = delete;
  SignalsForTheWait& operator=(const SignalsForTheWait&) = delete;
  ~SignalsForTheWait() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

  const sigset_t* taken() const { return &taken_; }

 private:
  sigset_t taken_;
  sigset_t saved_;
};

/// Waits for `child`, the leader of a process group of its own, and puts its status into
/// `status`. A break signal that comes meanwhile is passed on to the whole group, which is
/// killed when it has not ended after `passOnGrace`. Returns that signal (0 for none); false
/// in `waited` when the child could not be waited for.
int waitPassingSignalsOn(pid_t child, const sigset_t* taken, int& status, bool& waited) {
  int passedOn = 0;
  std::chrono::steady_clock::time_point killAt;
  waited = false;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return passedOn;
    if (passedOn != 0 && std::chrono::steady_clock::now() >= killAt) {
      kill(-child, SIGKILL);
      while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return passedOn;
      }
      break;
    }
    // SIGCHLD ends the look at once; the step also covers a SIGCHLD that is ignored.
    const int signalNumber = sigtimedwait(taken, nullptr, &lookStep);
    if (passedOn == 0 && signalNumber > 0 && signalNumber != SIGCHLD) {
      kill(-child, signalNumber);
      passedOn = signalNumber;
      killAt = std::chrono::steady_clock::now() + passOnGrace;
    }
  }
  waited = true;
  return passedOn;
}

/// Spawn attributes that give the child default signal actions, an empty signal mask and a
/// process group of its own.
class ChildSignalSettings {
 public:
  ChildSignalSettings() {
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) {
      sigaddset(&defaults, signalNumber);
    }
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &noneBlocked);
    // A group of its own, so that a signal passed on reaches what the interpreter started too.
    posix_spawnattr_setpgroup(&attributes_, 0);
    posix_spawnattr_setflags(
        &attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ChildSignalSettings(const ChildSignalSettings&) = delete;
  ChildSignalSettings& operator=(const ChildSignalSettings&) = delete;
  ~ChildSignalSettings() { posix_spawnattr_destroy(&attributes_); }

  const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Some C libraries report a failed exec only as the child's exit status 127, which an
// interpreter also uses for a command it cannot find; a program named by its path is
// therefore checked first, so its start error is the same everywhere.
int checkRunnable(const std::string& program, bool searchPath) {
  if (searchPath && program.find('/') == std::string::npos) return 0;
  return access(program.c_str(), X_OK) == 0 ? 0 : errno;
}

}  // namespace

ChildOutcome PosixProcessLauncher::runAndWait(const std::string& program,
                                              const std::vector<std::string>& argv,
                                              bool searchPath) {
  ChildOutcome outcome;
  outcome.startError = checkRunnable(program, searchPath);
  if (outcome.startError != 0) return outcome;

  std::vector<char*> arguments;
  arguments.reserve(argv.size() + 1);
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  const ChildSignalSettings childSignals;
  int passedOn = 0;
  int status = 0;
  bool waited = false;
  {
    const QuitIgnored whileTheChildRuns;
    const SignalsForTheWait signals;
    pid_t child = 0;
    const int spawnError = searchPath ? posix_spawnp(&child, program.c_str(), nullptr,
                                                     childSignals.get(), arguments.data(), environ)
                                      : posix_spawn(&child, program.c_str(), nullptr,
                                                    childSignals.get(), arguments.data(), environ);
    if (spawnError != 0) {
      outcome.startError = spawnError;
      return outcome;
    }
    passedOn = waitPassingSignalsOn(child, signals.taken(), status, waited);
  }
  // The program acts on the signal as it would have without a child: its handler notes a break.
  if (passedOn != 0) raise(passedOn);
  if (!waited) return outcome;
  outcome.endedByInterrupt = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
  return outcome;
}

}  // namespace tarvek
