#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "failure/interrupts.h"
#include "platform/process_launcher.h"

namespace tarvek {

/// The longest command `runCommand` takes.
inline constexpr std::size_t maxCommandLength = 124;

/// The command interpreter named by the first environment entry that begins exactly with
/// "COMSPEC=", else "/bin/sh".
std::string findInterpreter(const std::vector<std::string>& environment);

/// Runs commands through the command interpreter, one fresh interpreter per command.
class CommandRunner {
 public:
  CommandRunner(ProcessLauncher& launcher, std::vector<std::string> environment,
                Interrupts& interrupts);

  /// Runs `command` with the interpreter's "-c" and waits for it. "echo off" and "echo on" run
  /// as the interpreter's own silent echo-state commands. Failure 5 for a command over 124
  /// bytes (nothing is started) or an interpreter that cannot be started, failure 7 when memory
  /// is short. A command the interpreter cannot run is no failure. A child that ended by SIGINT
  /// notes a break.
  void runCommand(std::string_view command);

 private:
  ProcessLauncher& launcher_;
  std::vector<std::string> environment_;
  Interrupts& interrupts_;
};

}  // namespace tarvek
