// Whole runs of the real binary that show how dossier lines are copied and records ended.
#include <gtest/gtest.h>

#include "support/console_text.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

// One dossier with the copy and the geocoder calls a run must make of it.
struct ScanCase {
  const char* what;
  std::string dossier;
  std::string copy;                   // tarvek.out after the run
  std::vector<std::string> geocoded;  // the addresses the geocoder was asked for, in order
};

// The dossier's first line, taken as it stands, is the separator. Later lines are trimmed before
// they are compared with it. The end of the dossier writes a separator too, so one that already
// ends in a separator gains another: three "--" lines become four.
TEST(RecordScanner, CopiesTrimmedLinesAndEndsRecordsAtTheSeparatorAndTheEnd) {
  // The case with " -- " follows from that order: the trimmed "--" never equals the untrimmed
  // first line, so both addresses fall into one record, the later one wins, and the closing line
  // is " -- " with its blanks.
  const ScanCase cases[] = {
      {"blanks are stripped, tabs stay",
       crlf("--\n   a: b  \n\tc\t \n--\n"),
       crlf("--\na: b\n\tc\t\n--\n--\n"),
       {}},
      {"a separator matched after trimming is written as in the first line",
       crlf("--\nAdresse: A\n  --  \nAdresse: B\n"),
       crlf("--\nAdresse: A\n--\nAdresse: B\n--\n"),
       {"A", "B"}},
      {"a first line with blanks at its ends never matches: one record",
       crlf(" -- \nAdresse: A\n -- \nAdresse: B\n"),
       crlf(" -- \nAdresse: A\n--\nAdresse: B\n -- \n"),
       {"B"}},
      {"an empty first line makes every empty or blank line a separator",
       crlf("\nAdresse: A\n   \nAdresse: B\n"),
       crlf("\nAdresse: A\n\nAdresse: B\n\n"),
       {"A", "B"}},
      {"empty records and a dossier ending in the separator",
       crlf("--\n--\n--\n"),
       crlf("--\n--\n--\n--\n"),
       {}},
      {"empty lines inside a record are copied",
       crlf("--\nAdresse: A\n\nx\n--\n"),
       crlf("--\nAdresse: A\n\nx\n--\n--\n"),
       {"A"}},
      {"the last occurrence of a key wins",
       crlf("--\nAdresse: A\nadresse: B\n--\n"),
       crlf("--\nAdresse: A\nadresse: B\n--\n--\n"),
       {"B"}},
      {"a key line without a value keeps the earlier value",
       crlf("--\nAdresse: A\nAdresse:   \n"),
       crlf("--\nAdresse: A\nAdresse:\n--\n"),
       {"A"}},
      {"a last line without a line end is copied and read",
       "--\r\nx\r\nAdresse: A",
       crlf("--\nx\nAdresse: A\n--\n"),
       {"A"}},
      {"a last line without a line end that is a separator only ends the record",
       "--\r\nAdresse: A\r\n --",
       crlf("--\nAdresse: A\n--\n"),
       {"A"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    run.writeFile("tarvek.ein", c.dossier);
    // The column's case does not matter: the run finds "adresse: B" as well as "Adresse: A".
    const ProcessResult result = run.run({"Adresse"});
    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_EQ(run.readFile("tarvek.out"), c.copy);
    std::vector<std::string> geocoded;
    // The first argument of a geocoder call is the address.
    for (const auto& call : run.geocoderCalls()) geocoded.push_back(call.at(0));
    // The order counts as well, since records are geocoded as they are read.
    EXPECT_EQ(geocoded, c.geocoded);
  }
}

TEST(RecordScanner, ValuesDoNotLeakIntoTheNextRecord) {
  TarvekRun run;
  // The second record has no name, so its failure line must begin with "- B"; a value kept from
  // the first record would give "Rathaus - B".
  run.writeFile("tarvek.ein", crlf("--\nName: Rathaus\nAdresse: A\n--\nAdresse: B\n--\n"));
  ASSERT_EQ(run.run({"Adresse", "Name"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.non"),
            failureHeaderBytes + crlf("Rathaus - A (Koordinaten-Code: 602,0,0,0)\n"
                                      "- B (Koordinaten-Code: 602,0,0,0)\n"));
}

TEST(RecordScanner, ADescriptionKeyHoldingAColonTakesItsValueAfterTheLinesFirstColon) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nA: B: Rathaus\nAdresse: X\n--\n"));
  // The arguments after the column join to the key "A: B". The line carries that key, but its
  // value starts after the first colon and blank, which leaves "B: Rathaus" and not "Rathaus".
  ASSERT_EQ(run.run({"Adresse", "A:", "B"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.non"),
            failureHeaderBytes + crlf("B: Rathaus - X (Koordinaten-Code: 602,0,0,0)\n"));
}

TEST(RecordScanner, ASecondRunOverTheSameInputCopiesTheAppendedEmptyLine) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nx: y\n"));
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.out"), crlf("--\nx: y\n--\n"));
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  // Two runs have added two empty lines to the input, yet the second copy holds one. A run reads
  // the line its predecessor appended but does not copy the one it appends itself.
  EXPECT_EQ(run.readFile("tarvek.ein"), crlf("--\nx: y\n\n\n"));
  EXPECT_EQ(run.readFile("tarvek.out"), crlf("--\nx: y\n\n--\n"));
}

TEST(RecordScanner, OneLineCanSetTwoValues) {
  // With the column "laenge", the geo-column key is the longitude key as well.
  TarvekRun run;
  // The last line gives both the longitude and the address the coordinates belong to. That address
  // equals the value of "Laenge", so the record counts as geocoded already.
  run.writeFile("tarvek.ein", crlf("--\nLaenge: 13.4\nGeoBreite: 52.5\nGeoLaenge: 13.4\n--\n"));
  ASSERT_EQ(run.run({"Laenge"}).exitStatus, 0);
  EXPECT_TRUE(run.geocoderCalls().empty());  // reused: "13.4" is geocoded for "13.4"
  EXPECT_EQ(run.readFile("tarvek.bl"), crlf("#BL 52.5 13.4 \n"));
}

}  // namespace
}  // namespace tarvek::testsupport
