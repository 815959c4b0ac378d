#include "platform/posix_process_launcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace tarvek {
namespace {

volatile std::sig_atomic_t testSignalSeen = 0;
extern "C" void noteTestSignal(int) { testSignalSeen = 1; }

TEST(PosixProcessLauncher, RunsAProgramByPathOrOnPath) {
  PosixProcessLauncher launcher;
  const ChildOutcome byPath = launcher.runAndWait("/bin/true", {"/bin/true"}, false);
  EXPECT_EQ(byPath.startError, 0);
  EXPECT_FALSE(byPath.endedByInterrupt);
  const ChildOutcome onPath = launcher.runAndWait("true", {"true"}, true);
  EXPECT_EQ(onPath.startError, 0);
  // A failing exit status is no start error.
  EXPECT_EQ(launcher.runAndWait("/bin/false", {"/bin/false"}, false).startError, 0);
}

TEST(PosixProcessLauncher, ProgramThatCannotStartGivesItsErrno) {
  PosixProcessLauncher launcher;
  EXPECT_EQ(launcher.runAndWait("/nope/sh", {"/nope/sh"}, false).startError, ENOENT);
  EXPECT_EQ(launcher.runAndWait("tarvek-no-such-program", {"x"}, true).startError, ENOENT);
  // Without a path search a bare name is a file in the current directory.
  EXPECT_EQ(launcher.runAndWait("true", {"true"}, false).startError, ENOENT);
  // The file exists but is not executable, so the error is a denied permission and not a missing
  // file.
  EXPECT_EQ(launcher.runAndWait("/etc/passwd", {"/etc/passwd"}, false).startError, EACCES);
}

TEST(PosixProcessLauncher, ChildEndedBySigintIsReportedOtherSignalsAreNot) {
  PosixProcessLauncher launcher;
  EXPECT_TRUE(
      launcher.runAndWait("/bin/sh", {"/bin/sh", "-c", "kill -INT $$"}, false).endedByInterrupt);
  EXPECT_FALSE(
      launcher.runAndWait("/bin/sh", {"/bin/sh", "-c", "kill -TERM $$"}, false).endedByInterrupt);
  // A shell reports death by SIGINT as 130, but here the child exits normally with that number, so
  // it is no interrupt.
  EXPECT_FALSE(
      launcher.runAndWait("/bin/sh", {"/bin/sh", "-c", "exit 130"}, false).endedByInterrupt);
}

// A break signal to the program while the child runs goes to the child's whole group first,
// what does not end is killed a moment later, and the program's handler then sees it; SIGQUIT
// is ignored meanwhile. The handlers are the program's own afterwards.
TEST(PosixProcessLauncher, PassesBreakSignalsOnToTheChildThenActsOnThem) {
  struct sigaction handler {};
  handler.sa_handler = noteTestSignal;
  sigemptyset(&handler.sa_mask);
  const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction saved[4]{};
  for (int i = 0; i < 4; ++i) sigaction(handled[i], &handler, &saved[i]);

  const struct {
    const char* script;
    bool interrupted;
    bool seen;
  } cases[] = {
      // The signal comes while the interpreter waits for a command it started.
      {"(sleep 0.2; kill -INT $PPID) & sleep 30", true, true},
      {"kill -QUIT $PPID; exit 0", false, false},
      // A command that ignores the signal, as a hanging geocoder might, is killed.
      {"trap '' TERM; (sleep 0.2; kill -TERM $PPID) & sleep 30", false, true},
      {"trap '' HUP; (sleep 0.2; kill -HUP $PPID) & sleep 30", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    testSignalSeen = 0;
    // The child and what it starts hold the pipe's writing end until they have all ended.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const auto begin = std::chrono::steady_clock::now();
    PosixProcessLauncher launcher;
    const ChildOutcome outcome = launcher.runAndWait("/bin/sh", {"/bin/sh", "-c", c.script}, false);
    close(ends[1]);
    char byte = 0;
    EXPECT_EQ(read(ends[0], &byte, 1), 0);
    close(ends[0]);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_EQ(outcome.endedByInterrupt, c.interrupted);
    EXPECT_EQ(testSignalSeen, c.seen ? 1 : 0);
  }

  for (int i = 0; i < 4; ++i) {
    struct sigaction after {};
    sigaction(handled[i], &saved[i], &after);
    EXPECT_EQ(after.sa_handler, noteTestSignal) << handled[i];
  }
}

TEST(PosixProcessLauncher, ChildStartsWithNoSignalBlocked) {
  sigset_t interruptOnly;
  sigemptyset(&interruptOnly);
  sigaddset(&interruptOnly, SIGINT);
  sigset_t savedMask;
  // A signal mask passes through fork and exec. If the child kept this one, its own SIGINT would
  // stay pending and the shell would exit normally.
  sigprocmask(SIG_BLOCK, &interruptOnly, &savedMask);
  PosixProcessLauncher launcher;
  const ChildOutcome outcome =
      launcher.runAndWait("/bin/sh", {"/bin/sh", "-c", "kill -INT $$"}, false);
  sigprocmask(SIG_SETMASK, &savedMask, nullptr);
  EXPECT_TRUE(outcome.endedByInterrupt);
}

}  // namespace
}  // namespace tarvek
