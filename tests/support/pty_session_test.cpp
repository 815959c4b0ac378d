#include "support/pty_session.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarvek {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds patience{10000};

TEST(PtySession, ProgramSeesATerminalAndGetsTheTypedLine) {
  PtySession session({"/bin/sh", "-c",
                      "[ -t 0 ] && [ -t 1 ] && printf 'ready\\n'; read -r line; "
                      "printf 'got:%s\\n' \"$line\"; exit 3"});
  ASSERT_TRUE(session.waitForOutput("ready\r\n", patience)) << session.output();
  session.sendKeys("abc\r");
  EXPECT_TRUE(session.readToEnd(patience));
  EXPECT_NE(session.output().find("got:abc\r\n"), std::string::npos) << session.output();
  EXPECT_EQ(session.waitForExit(patience), 3);
}

TEST(PtySession, SingleKeyArrivesWithoutALineEnd) {
  PtySession session({"/bin/sh", "-c",
                      "stty -icanon -echo min 1; printf 'press '; "
                      "key=$(dd bs=1 count=1 2>/dev/null); stty sane; printf '<%s>' \"$key\""});
  ASSERT_TRUE(session.waitForOutput("press ", patience)) << session.output();
  session.sendKeys("k");
  EXPECT_TRUE(session.waitForOutput("<k>", patience)) << session.output();
  EXPECT_EQ(session.waitForExit(patience), 0);
}

TEST(PtySession, EnvironmentChangesAndWorkingDirectoryReachTheProgram) {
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
