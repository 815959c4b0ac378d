#pragma once

#include "platform/process_launcher.h"

namespace tarvek {

/// Starts children with posix_spawn and the program's own environment, as system() would:
/// the child begins with the default action for SIGINT, SIGQUIT, SIGTERM, SIGHUP and SIGPIPE
/// and no blocked signals, and while it runs the program ignores SIGINT and SIGQUIT (the
/// terminal sends them to the child too), taking its own handlers back afterwards.
class PosixProcessLauncher : public ProcessLauncher {
 public:
  ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                          bool searchPath) override;
};

}  // namespace tarvek
