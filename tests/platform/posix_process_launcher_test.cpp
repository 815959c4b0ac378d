/*
 * The tests start small system programs through the launcher and check what it reports: an errno
 * when the program cannot start, and whether SIGINT ended the child. They also check the signal
 * state on both sides, which the launcher must change while waiting and put back afterwards. Tests
 * that alter handlers or the signal mask save the old state first and restore it themselves.
 */
#include "platform/posix_process_launcher.h"

#include <gtest/gtest.h>

#include <cerrno>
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

TEST(PosixProcessLauncher, ProgramIgnoresTerminalSignalsWhileWaitingThenTakesItsHandlersBack) {
  struct sigaction handler {};
  handler.sa_handler = noteTestSignal;
  sigemptyset(&handler.sa_mask);
  struct sigaction savedInterrupt {};
  struct sigaction savedQuit {};
  sigaction(SIGINT, &handler, &savedInterrupt);
  sigaction(SIGQUIT, &handler, &savedQuit);

  // As from the terminal, the program gets the signals too, while the child ends by SIGINT.
  PosixProcessLauncher launcher;
  // $PPID is this test program, so both signals hit it during the wait and must be dropped,
  // leaving `testSignalSeen` at 0. The child then ends itself by SIGINT, which works only if it
  // did not inherit the ignoring, as ignored signals stay ignored across exec.
  const ChildOutcome outcome = launcher.runAndWait(
      "/bin/sh", {"/bin/sh", "-c", "kill -INT $PPID; kill -QUIT $PPID; kill -INT $$"}, false);
  EXPECT_TRUE(outcome.endedByInterrupt);
  EXPECT_EQ(testSignalSeen, 0);

  struct sigaction afterInterrupt {};
  struct sigaction afterQuit {};
  // One call does both jobs: it restores the saved action and hands out the one the launcher left
  // in place.
  sigaction(SIGINT, &savedInterrupt, &afterInterrupt);
  sigaction(SIGQUIT, &savedQuit, &afterQuit);
  EXPECT_EQ(afterInterrupt.sa_handler, noteTestSignal);
  EXPECT_EQ(afterQuit.sa_handler, noteTestSignal);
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
