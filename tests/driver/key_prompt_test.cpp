// The real binary on a terminal: the key prompt after the stop, and UTF-8 texts.
#include <gtest/gtest.h>

#include <chrono>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace tarvek::testsupport {
namespace {

using namespace std::chrono_literals;

TEST(KeyPrompt, TheStopOnATerminalWaitsForOneKeyAndShowsGermanTextsAsUtf8) {
  TempDir dir;
  PtySession session({TARVEK_BINARY},
                     {{"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"COMSPEC", std::nullopt}},
                     dir.path().string());
  ASSERT_TRUE(session.waitForOutput("Beliebige Taste zum Fortsetzen dr\xC3\274cken", 10s))
      << session.output();
  EXPECT_NE(session.output().find("\x1b[H\x1b[2J"), std::string::npos);  // the screen is cleared
  EXPECT_NE(session.output().find("STOP in Zeile Keine Zeilennummer"), std::string::npos);
  EXPECT_FALSE(session.waitForExit(300ms).has_value()) << "ended without a key";

  // Keys typed during the prompt's pause are discarded, so keep typing until one counts.
  std::optional<int> status;
  for (int attempt = 0; attempt < 50 && !status; ++attempt) {
    session.sendKeys("x");
    status = session.waitForExit(200ms);
  }
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(dir.exists("tarvek.ein"));
}

}  // namespace
}  // namespace tarvek::testsupport
