#pragma once

#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

#include "support/process_run.h"

namespace tarvek::testsupport {

/// A child process that runs while the test goes on: started in `directory` with exactly
/// `environment`, standard input from /dev/null, in a process group of its own (so a test can
/// signal it as a terminal would), its standard output and error drained all the while so it
/// never blocks on them. Killed with its group if it is still running when the object goes.
class StartedProcess {
 public:
  StartedProcess(const std::vector<std::string>& argv, const std::string& directory,
                 const std::vector<std::string>& environment);
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;
  ~StartedProcess();

  pid_t pid() const noexcept { return pid_; }
  /// Sends `signalNumber` to the process alone.
  void signal(int signalNumber) const;
  /// Sends `signalNumber` to its whole process group, as the terminal does for Ctrl-C.
  void signalGroup(int signalNumber) const;
  /// Waits for the end; what it wrote and how it ended.
  ProcessResult wait();

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  std::thread drain_;
  ProcessResult result_;
};

}  // namespace tarvek::testsupport
