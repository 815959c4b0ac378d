#pragma once

#include <string>
#include <vector>

namespace tarvek::testsupport {

/// How a child process ended and what it wrote.
struct ProcessResult {
  /// The exit status; 128 + the signal number when it was killed by a signal.
  int exitStatus = -1;
  std::string out;
  std::string err;
};

/// Runs `argv` (argv[0] a path) in `directory` with exactly `environment` and standard input
/// from /dev/null, and waits for it, capturing standard output and standard error (neither is
/// a terminal).
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment);

}  // namespace tarvek::testsupport
