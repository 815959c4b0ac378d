// --help, -h and --version: answered without touching any file or starting anything.
#include <gtest/gtest.h>

#include "support/console_text.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

TEST(HelpRequest, HelpAndVersionLeaveTheDirectoryAsItWas) {
  for (const std::string argument : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(argument);
    TarvekRun run;
    // A dossier a run could work on, and an earlier result it would replace: if the option were
    // taken for a column, the files would show it.
    run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n"));
    run.writeFile("tarvek.out", "earlier results");
    std::vector<std::string> environment = run.environment();
    environment.push_back("COMSPEC=/no/such/interpreter");  // would fail if it were started

    const ProcessResult result = run.run({argument}, environment);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    if (argument == "--version") {
      EXPECT_EQ(result.out, "tarvek 1.12\r\n");
    } else {
      EXPECT_TRUE(result.out.starts_with("Usage: tarvek COLUMN [NAME]\r\n")) << result.out;
      EXPECT_NE(result.out.find("Exit status:"), std::string::npos);
      // The stop message belongs to the end of a run without a column, so it must be absent here.
      EXPECT_EQ(result.out.find("STOP"), std::string::npos);
    }
    EXPECT_EQ(run.readFile("tarvek.ein"), crlf("--\nAdresse: A\n"));
    EXPECT_EQ(run.readFile("tarvek.out"), "earlier results");
    EXPECT_FALSE(run.exists("tarvek.poi"));
  }
}

TEST(HelpRequest, AnyOtherCommandLineIsARun) {
  TarvekRun run;
  // With a second argument "--help" is an ordinary column of 6 characters. The dossier has a line
  // with that key, so the single geocoder call shows that the address was found under it.
  run.writeFile("tarvek.ein", crlf("--\n--help: A\n"));
  const ProcessResult result = run.run({"--help", "x"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("Code: --help (Char's 6)"), std::string::npos) << result.out;
  EXPECT_EQ(run.geocoderCalls().size(), 1u);
}

}  // namespace
}  // namespace tarvek::testsupport
