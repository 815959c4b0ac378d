#pragma once

#include <string>
#include <vector>

namespace tarvek {

/// How a child process went.
struct ChildOutcome {
  /// 0 when the child was started; else the errno that kept it from starting.
  int startError = 0;
  /// True when the child ended by SIGINT: the user meant the whole run.
  bool endedByInterrupt = false;
};

/// Starting a child process and waiting for it: the seam between the run and the platform's
/// process services. A break signal that comes while the child runs is passed on to the child
/// first; the program acts on it once the child has ended.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;

  /// Starts `program` with `argv` (argv[0] included) and a copy of the program's environment,
  /// and waits until it ends. With `searchPath`, a program name without "/" is looked up on
  /// PATH. The child's exit status and output are not examined.
  virtual ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                                  bool searchPath) = 0;
};

}  // namespace tarvek
