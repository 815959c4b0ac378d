// Whole runs of the real binary: start-up, the input check, the run's files and its ends.
#include <gtest/gtest.h>

#include "support/console_text.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

// Compared byte for byte with the console output, so the line ends and even the spellings "adress"
// and "decription" must stay exactly as the program prints them.
const std::string usageBytes =
    "Using:\r\n"
    "tarvek.exe column [name]\r\n"
    "Column: Name of the column with an adress as street, city, country.\r\n"
    "Name: Optional name of the column with the decription of the adress.\r\n"
    "Note, that there is no blank allowed in 'column' and 'name'.\r\n";

/// The lists of a run that positioned no record: the failure list's header and nothing else.
void expectEmptyLists(const TarvekRun& run) {
  EXPECT_EQ(run.readFile("tarvek.non"), failureHeaderBytes);
  EXPECT_EQ(run.readFile("tarvek.poi"), "");
  EXPECT_EQ(run.readFile("tarvek.bl"), "");
}

// A tail of nothing but blanks counts as empty, just like no arguments at all. A run that reaches
// the input check creates a missing dossier, so its absence afterwards shows that the run stopped
// earlier.
TEST(RunSequence, AnEmptyCommandTailShowsTheUsageTextAndStops) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"  ", " "}}) {
    TarvekRun run;
    const ProcessResult result = run.run(arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, bannerBytes + usageBytes + "\r\n" + reportBytes("STOP", "0000"));
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(run.exists("tarvek.ein"));
  }
}

TEST(RunSequence, AnInterpreterThatCannotBeStartedEndsTheRunRightAfterTheBanner) {
  TarvekRun run;
  std::vector<std::string> environment = run.environment();
  environment.push_back("COMSPEC=/no/such/interpreter");
  const ProcessResult result = run.run({"Adresse"}, environment);
  EXPECT_EQ(result.exitStatus, 5);
  EXPECT_EQ(result.out, bannerBytes + reportBytes("Unzul\x84ssiger Funktionsaufruf", "0000"));
  EXPECT_NE(result.err.find("/no/such/interpreter"), std::string::npos) << result.err;
  EXPECT_FALSE(run.exists("tarvek.ein"));
}

TEST(RunSequence, ALowerCaseComspecIsNotTheInterpreter) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\n"));
  std::vector<std::string> environment = run.environment();
  // The same unusable path ends the run with status 5 under the upper-case name, so status 0 shows
  // that the name is matched by case.
  environment.push_back("comspec=/no/such/interpreter");
  EXPECT_EQ(run.run({"Adresse"}, environment).exitStatus, 0);
}

// One byte and two bytes, the upper edge of what is refused; the three bytes of "abc" further down
// pass. The dossier keeps its bytes because the line end is appended only after the check.
TEST(RunSequence, ADossierOfTwoBytesOrLessFailsTheInputCheck) {
  for (const std::string& content : {std::string("-"), std::string("\r\n")}) {
    TarvekRun run;
    run.writeFile("tarvek.ein", content);
    const ProcessResult result = run.run({"Adresse"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, bannerBytes + "Input file not exists!\r\n");
    EXPECT_EQ(run.readFile("tarvek.ein"), content);
    EXPECT_FALSE(run.exists("tarvek.out"));
  }
}

// Creating the file does not rescue the run: with 0 bytes it ends in the same message and status 1
// as a dossier that is too short.
TEST(RunSequence, AMissingDossierIsCreatedEmpty) {
  TarvekRun run;
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, bannerBytes + "Input file not exists!\r\n");
  EXPECT_EQ(run.readFile("tarvek.ein"), "");
}

// The run appends CR LF before it reads. "---\r\n" thus gains an empty second line and the run
// ends normally, its copy closed by one more separator line; "abc" becomes one complete line, so
// the read after the separator line finds nothing and ends with status 62.
TEST(RunSequence, ADossierOfOneLineGivesAnEmptyRunWithItsLineEndAndInputPastEndWithout) {
  struct Case {
    const char* what;
    std::string dossier;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string copy;
  };
  const Case cases[] = {
      {"three bytes and more pass the check",
       "---\r\n",
       {"Adresse"},
       0,
       bannerBytes + "Code: adresse (Char's 7)\r\n"
                     "Name:  (Char's 0)\r\n"
                     "\r\n"
                     " 0 old entries.\r\n"
                     " 0 new entries.\r\n"
                     " 0 not found.\r\n"
                     " 0 total entries.\r\n",
       "---\r\n---\r\n"},
      {"no line after the separator line",
       "abc",
       {"Adresse", "Name"},
       62,
       bannerBytes +
           "Code: adresse (Char's 7)\r\n"
           "Name: name (Char's 4)\r\n" +
           reportBytes("Eingabe nach Dateiende", "0001"),
       "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    // Old content, so that the empty list expected below proves the run cleared the file.
    run.writeFile("tarvek.poi", "old list");
    run.writeFile("tarvek.ein", c.dossier);
    const ProcessResult result = run.run(c.arguments);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.status == 0) {
      EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(run.readFile("tarvek.ein"), c.dossier + "\r\n");
    EXPECT_EQ(run.readFile("tarvek.out"), c.copy);
    expectEmptyLists(run);
  }
}

TEST(RunSequence, TheAppendedLineEndReplacesATrailingCtrlZ) {
  TarvekRun run;
  // The 0x1A is the 11th and last byte; CR LF overwrites it, giving 12 bytes. Appended behind it,
  // they would leave 13.
  run.writeFile("tarvek.ein", "--\r\nx: y\r\n\x1A");
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.ein"), "--\r\nx: y\r\n\r\n");
}

}  // namespace
}  // namespace tarvek::testsupport
