#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvek::testsupport {

/// How a child process ended and what it wrote.
struct ProcessResult {
  /// The exit status; 128 + the signal number when it was killed by a signal.
  int exitStatus = -1;
  std::string out;
  std::string err;
};

/// Runs `argv` (argv[0] a path) in `directory` with exactly `environment`, feeding `input` to
/// its standard input (then end of file), and waits for it, capturing standard output and
/// standard error (neither is a terminal).
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& directory,
                         const std::vector<std::string>& environment, std::string_view input = {});

}  // namespace tarvek::testsupport
