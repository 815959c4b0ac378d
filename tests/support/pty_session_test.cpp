/*
 * Starts real programs through PtySession and checks what they received and sent back. In the
 * first test the order matters: wait for the prompt, type the keys, look for the answer, then
 * collect the exit status. The other tests check the environment and directory a program gets, and
 * what waitForExit returns when a program cannot start or does not end in time.
 */
#include "support/pty_session.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvek {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds patience{10000};

TEST(PtySession, ProgramSeesATerminalAndGetsTheTypedKeys) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string prompt;
    std::string keys;
    std::string answer;
    int status;
  };
  const Case cases[] = {
      {"a typed line",
       {"/bin/sh", "-c",
        "[ -t 0 ] && [ -t 1 ] && printf 'ready\\n'; read -r line; "
        "printf 'got:%s\\n' \"$line\"; exit 3"},
       "ready\r\n",
       "abc\r",
       "got:abc\r\n",
       3},
      {"a single key, without a line end",
       {"/bin/sh", "-c",
        "stty -icanon -echo min 1; printf 'press '; "
        "key=$(dd bs=1 count=1 2>/dev/null); stty sane; printf '<%s>' \"$key\""},
       "press ",
       "k",
       "<k>",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session(c.argv);
    // In the single-key case the prompt comes after stty has turned line input off, so keys sent
    // earlier could still meet the old terminal settings.
    ASSERT_TRUE(session.waitForOutput(c.prompt, patience)) << session.output();
    session.sendKeys(c.keys);
    EXPECT_TRUE(session.waitForOutput(c.answer, patience)) << session.output();
    EXPECT_EQ(session.waitForExit(patience), c.status);
  }
}

TEST(PtySession, EnvironmentChangesAndWorkingDirectoryReachTheProgram) {
  // The form ${HOME-none} gives "none" only when HOME is unset; a HOME set to an empty string
  // would print nothing.
  PtySession session({"sh", "-c", "printf '%s|%s|%s' \"$PWD\" \"$TARVEK_PROBE\" \"${HOME-none}\""},
                     {{"TARVEK_PROBE", "x y"}, {"HOME", std::nullopt}}, "/tmp");
  EXPECT_TRUE(session.readToEnd(patience));
  EXPECT_EQ(session.output(), "/tmp|x y|none");
  EXPECT_EQ(session.waitForExit(patience), 0);
}

TEST(PtySession, ProgramThatCannotStartEndsWith127AndAHungProgramIsNotWaitedFor) {
  PtySession missing({"/nope/program"});
  EXPECT_EQ(missing.waitForExit(patience), 127);

  PtySession hung({"sleep", "30"});
  EXPECT_EQ(hung.waitForExit(milliseconds(100)), std::nullopt);
}

}  // namespace
}  // namespace tarvek
