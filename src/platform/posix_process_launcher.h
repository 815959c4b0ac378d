#pragma once

#include "platform/process_launcher.h"

namespace tarvek {

/// Starts children with posix_spawn and the program's own environment, as system() would:
/// the child begins with the default action for SIGINT, SIGQUIT, SIGTERM, SIGHUP and SIGPIPE
/// and no blocked signals, in a process group of its own. While it runs the program ignores
/// SIGQUIT, and passes SIGINT, SIGTERM and SIGHUP on to the child's whole group (the
/// interpreter and what it started), which is killed when it has not ended a second later;
/// afterwards the program acts on that signal itself, with the handlers it had.
class PosixProcessLauncher : public ProcessLauncher {
 public:
  ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                          bool searchPath) override;
};

}  // namespace tarvek
