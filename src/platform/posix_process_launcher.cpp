#include "platform/posix_process_launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace tarvek {
namespace {

/// Ignores SIGINT and SIGQUIT for as long as it lives, then puts the former actions back.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
  ~TerminalSignalsIgnored() {
    sigaction(SIGINT, &savedInterrupt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }

 private:
  struct sigaction savedInterrupt_ {};
  struct sigaction savedQuit_ {};
};

/// Spawn attributes that give the child default signal actions and an empty signal mask.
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
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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
  const TerminalSignalsIgnored whileTheChildRuns;
  pid_t child = 0;
  const int spawnError = searchPath ? posix_spawnp(&child, program.c_str(), nullptr,
                                                   childSignals.get(), arguments.data(), environ)
                                    : posix_spawn(&child, program.c_str(), nullptr,
                                                  childSignals.get(), arguments.data(), environ);
  if (spawnError != 0) {
    outcome.startError = spawnError;
    return outcome;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return outcome;
  }
  outcome.endedByInterrupt = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
  return outcome;
}

}  // namespace tarvek
