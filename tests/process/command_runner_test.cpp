/*
 * The tests check how a command text becomes an interpreter call, without starting a process. A
 * `CommandRunner` gets its interpreter from the environment list, hands program and arguments to a
 * `FakeLauncher`, and turns the outcome into a return, a `FatalError` or a noted break. The
 * fixture holds the launcher and the interrupt state, so a test can set the outcome before a
 * command and inspect both after it.
 */
#include "process/command_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

// The name must match in case and up to the "=", so "comspec=", "COMSPECX=" and "XCOMSPEC=" do not
// count and /bin/sh is the fallback. An entry with nothing after the "=" still counts as found and
// gives an empty name.
TEST(FindInterpreter, TakesTheFirstEntryBeginningExactlyWithComspec) {
  EXPECT_EQ(findInterpreter({}), "/bin/sh");
  EXPECT_EQ(findInterpreter({"PATH=/bin", "comspec=/bin/bash", "COMSPECX=/x"}), "/bin/sh");
  EXPECT_EQ(findInterpreter({"XCOMSPEC=/x", "COMSPEC=/bin/dash", "COMSPEC=/bin/bash"}),
            "/bin/dash");
  EXPECT_EQ(findInterpreter({"COMSPEC="}), "");
}

// Records each call and returns `outcome` as it stands, which by default means neither a start
// error nor an interrupt unless a test sets one.
class FakeLauncher : public ProcessLauncher {
 public:
  struct Call {
    std::string program;
    std::vector<std::string> argv;
    bool searchPath;
  };

  ChildOutcome runAndWait(const std::string& program, const std::vector<std::string>& argv,
                          bool searchPath) override {
    calls.push_back({program, argv, searchPath});
    return outcome;
  }

  std::vector<Call> calls;
  ChildOutcome outcome;
};

class CommandRunnerTest : public ::testing::Test {
 protected:
  CommandRunner runnerWith(std::vector<std::string> environment) {
    return CommandRunner(launcher, std::move(environment), interrupts);
  }

  FakeLauncher launcher;
  volatile std::sig_atomic_t breakFlag = 0;
  Interrupts interrupts{breakFlag};
};

TEST_F(CommandRunnerTest, RunsTheCommandWithTheInterpretersDashC) {
  CommandRunner runner = runnerWith({"HOME=/h", "COMSPEC=/bin/dash"});
  runner.runCommand("pelsund \"Hauptstr. 1, Ort\" /q");
  ASSERT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(launcher.calls[0].program, "/bin/dash");
  EXPECT_EQ(launcher.calls[0].argv,
            (std::vector<std::string>{"/bin/dash", "-c", "pelsund \"Hauptstr. 1, Ort\" /q"}));
  EXPECT_FALSE(launcher.calls[0].searchPath);
}

TEST_F(CommandRunnerTest, EchoSwitchesRunAsSilentInterpreterCommandsAndEmptyCommandAlone) {
  struct Case {
    std::string command;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"echo off", {"/bin/sh", "-c", "set +v"}},
      {"echo on", {"/bin/sh", "-c", "set -v"}},
      {"echo hallo", {"/bin/sh", "-c", "echo hallo"}},
      {"", {"/bin/sh"}},
  };
  CommandRunner runner = runnerWith({"comspec=/bin/bash"});
  for (const Case& c : cases) {
    launcher.calls.clear();
    runner.runCommand(c.command);
    ASSERT_EQ(launcher.calls.size(), 1u) << c.command;
    EXPECT_EQ(launcher.calls[0].argv, c.argv) << c.command;
  }
}

TEST_F(CommandRunnerTest, CommandOverOneHundredTwentyFourBytesStartsNothing) {
  CommandRunner runner = runnerWith({});
  // 124 bytes is the last length allowed. One more must fail before the launcher is reached, so
  // the count of calls stays at 1.
  runner.runCommand(std::string(124, 'x'));
  EXPECT_EQ(launcher.calls.size(), 1u);

  try {
    runner.runCommand(std::string(125, 'x'));
    FAIL() << "a 125-byte command was taken";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), failure::illegalFunctionCall);
  }
  EXPECT_EQ(launcher.calls.size(), 1u);
}

TEST_F(CommandRunnerTest, InterpreterThatCannotStartEndsTheRun) {
  struct Case {
    int startError;
    int failureNumber;
  };
  // A missing or forbidden interpreter gives the same failure number; only lack of memory has its
  // own.
  for (const Case c :
       {Case{ENOENT, failure::illegalFunctionCall}, Case{EACCES, failure::illegalFunctionCall},
        Case{ENOMEM, failure::outOfMemory}}) {
    launcher.outcome.startError = c.startError;
    CommandRunner runner = runnerWith({"COMSPEC=/nope"});
    try {
      runner.runCommand("echo off");
      FAIL() << "start error " << c.startError << " was no failure";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.number(), c.failureNumber);
      if (c.startError == ENOENT) {
        EXPECT_EQ(error.diagnostic(),
                  "cannot start the command interpreter /nope: No such file or directory");
      }
    }
  }
}

TEST_F(CommandRunnerTest, ChildEndedByInterruptNotesABreak) {
  CommandRunner runner = runnerWith({});
  runner.runCommand("pelsund x /q");
  EXPECT_FALSE(interrupts.pending());

  // The runner does not throw for an interrupted child. It returns normally and leaves the break
  // pending, so the caller has to look at `interrupts`.
  launcher.outcome.endedByInterrupt = true;
  runner.runCommand("pelsund x /q");
  EXPECT_TRUE(interrupts.pending());
}

}  // namespace
}  // namespace tarvek
