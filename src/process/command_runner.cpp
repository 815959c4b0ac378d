/*
 * Turns a command text into an argument list for a shell and has the launcher run it to the end.
 * The interpreter is looked up again in the stored environment for each call. The child's outcome
 * then becomes a raised failure, a requested break or a plain return.
 */
#include "process/command_runner.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

constexpr std::string_view interpreterVariable = "COMSPEC=";
constexpr const char* defaultInterpreter = "/bin/sh";

// The interpreter's own echo switch is its verbose mode; switching it prints nothing.
std::string_view interpreterCommandFor(std::string_view command) {
  // Only these exact spellings are mapped; "ECHO OFF" or a trailing blank goes to the shell as
  // written.
  if (command == "echo off") return "set +v";
  if (command == "echo on") return "set -v";
  return command;
}

}  // namespace

std::string findInterpreter(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    // The prefix includes the equals sign, so "COMSPEC=/bin/ksh" yields "/bin/ksh" while
    // "COMSPECX=/bin/ksh" is passed over.
    if (entry.starts_with(interpreterVariable)) return entry.substr(interpreterVariable.size());
  }
  return defaultInterpreter;
}

CommandRunner::CommandRunner(ProcessLauncher& launcher, std::vector<std::string> environment,
                             Interrupts& interrupts)
    : launcher_(launcher), environment_(std::move(environment)), interrupts_(interrupts) {}

void CommandRunner::runCommand(std::string_view command) {
  if (command.size() > maxCommandLength) {
    raiseFatal(failure::illegalFunctionCall,
               "the command is " + std::to_string(command.size()) + " bytes long, more than " +
                   std::to_string(maxCommandLength) + ": " + std::string(command));
  }
  const std::string interpreter = findInterpreter(environment_);
  std::vector<std::string> argv{interpreter};
  // An empty command leaves the interpreter as the sole argument, so it starts without "-c".
  if (!command.empty()) {
    argv.emplace_back("-c");
    argv.emplace_back(interpreterCommandFor(command));
  }
  // COMSPEC names the interpreter's file, so it is not looked up on PATH.
  const ChildOutcome outcome = launcher_.runAndWait(interpreter, argv, false);
  // startError is an errno value, which is why it can be compared with ENOMEM and passed to
  // strerror.
  if (outcome.startError != 0) {
    raiseFatal(outcome.startError == ENOMEM ? failure::outOfMemory : failure::illegalFunctionCall,
               "cannot start the command interpreter " + interpreter + ": " +
                   std::strerror(outcome.startError));
  }
  if (outcome.endedByInterrupt) interrupts_.requestBreak();
}

}  // namespace tarvek
