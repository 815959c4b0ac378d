// Whole runs of the real binary with the scriptable fake geocoder on PATH.
#include <gtest/gtest.h>

#include "support/console_text.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

// Each test writes a dossier into a run directory, scripts the fake geocoder's answers by address
// or by call number, runs the program and compares the bytes of what it leaves behind. Control
// passes from the dossier through one geocoder call per record that needs one, back through the
// answer file PELSUND.SNG, and into the copy and the lists. Answers and behaviours must be set
// before `run`, and the call log builds up over all runs of one `TarvekRun`. This dossier holds
// one record for each outcome: accepted, too coarse, already positioned and not found.
const std::string mixedDossier = crlf(
    "----\n"
    "Name: Rathaus\n"
    "Adresse: Markt 1, Halle\n"
    "----\n"
    "Name: Post\n"
    "Adresse: Bahnhofstr. 2, Leipzig\n"
    "----\n"
    "Name: Alt\n"
    "  Adresse: Ring 3, Berlin  \n"
    "GeoBreite: 52.5\n"
    "GeoLaenge: 13.4\n"
    "Geoadresse: Ring 3, Berlin\n"
    "----\n"
    "Name: Nirgends\n"
    "Adresse: Nirgendwo 9\n"
    "----\n");

// An answer reads status, accuracy, latitude, longitude. Status 200 alone is not enough: the first
// address has accuracy 8 and is accepted, the second has 4 and is treated as not found although it
// has coordinates. Ring 3, Berlin gets no answer here because it must not be asked.
void answerMixed(TarvekRun& run) {
  run.answer("Markt 1, Halle", "200,8,51.48,11.97");
  run.answer("Bahnhofstr. 2, Leipzig", "200,4,51.34,12.37");
  run.answer("Nirgendwo 9", "602,0,0,0");
}

TEST(Geocoding, EveryOutcomeInOneRun) {
  TarvekRun run;
  run.writeFile("tarvek.ein", mixedDossier);
  answerMixed(run);
  const ProcessResult result = run.run({"Adresse", "Name"});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  // The marks follow record order: + newly accepted, ~ too coarse, o reused, - not found. Old
  // entries are those that were not newly accepted, so the two misses count there as well: Post,
  // Alt and Nirgends make 3, and 3 old plus 1 new give the total of 4.
  EXPECT_EQ(result.out, bannerBytes +
                            "Code: adresse (Char's 7)\r\n"
                            "Name: name (Char's 4)\r\n"
                            "+~o-\r\n"
                            " 3 old entries.\r\n"
                            " 1 new entries.\r\n"
                            " 2 not found.\r\n"
                            " 4 total entries.\r\n");
  // The run changes its input too, by one empty line added at the end.
  EXPECT_EQ(run.readFile("tarvek.ein"), mixedDossier + "\r\n");
  // The copy drops the blanks around Alt's address line, puts the new position lines at the end of
  // the Rathaus record, and ends with one separator more than the input. Post gets no position
  // lines, so a later run will ask for it again.
  EXPECT_EQ(run.readFile("tarvek.out"), crlf("----\n"
                                             "Name: Rathaus\n"
                                             "Adresse: Markt 1, Halle\n"
                                             "GeoGenauigkeit: 8\n"
                                             "GeoBreite: 51.48\n"
                                             "GeoLaenge: 11.97\n"
                                             "Geoadresse: Markt 1, Halle\n"
                                             "----\n"
                                             "Name: Post\n"
                                             "Adresse: Bahnhofstr. 2, Leipzig\n"
                                             "----\n"
                                             "Name: Alt\n"
                                             "Adresse: Ring 3, Berlin\n"
                                             "GeoBreite: 52.5\n"
                                             "GeoLaenge: 13.4\n"
                                             "Geoadresse: Ring 3, Berlin\n"
                                             "----\n"
                                             "Name: Nirgends\n"
                                             "Adresse: Nirgendwo 9\n"
                                             "----\n"
                                             "----\n"));
  // Post is listed although its answer was not accepted, because it still has coordinates;
  // Nirgends has none and is left out. Coordinates with a decimal point gain a zero, so 11.97
  // becomes 11.970 and 13.4 becomes 13.40.
  EXPECT_EQ(run.readFile("tarvek.poi"), crlf("11.970,51.480,\"Rathaus Markt 1, Halle\"\n"
                                             "12.370,51.340,\"Post Bahnhofstr. 2, Leipzig\"\n"
                                             "13.40,52.50,\"Alt Ring 3, Berlin\"\n"));
  EXPECT_EQ(run.readFile("tarvek.bl"), crlf("#BL 51.48 11.97 Rathaus \n"
                                            "#BL 51.34 12.37 Post \n"
                                            "#BL 52.5 13.4 Alt \n"));
  // With status 200 the code shown starts at the accuracy (4,51.34,12.37); with another status the
  // whole answer is shown (602,0,0,0).
  EXPECT_EQ(
      run.readFile("tarvek.non"),
      failureHeaderBytes + crlf("Post - Bahnhofstr. 2, Leipzig (Koordinaten-Code: 4,51.34,12.37)\n"
                                "Nirgends - Nirgendwo 9 (Koordinaten-Code: 602,0,0,0)\n"));
  // Alt is missing here because its Geoadresse equals its Adresse, which is what spares a record
  // the call.
  const std::vector<std::vector<std::string>> expectedCalls = {
      {"Markt 1, Halle", "/q"}, {"Bahnhofstr. 2, Leipzig", "/q"}, {"Nirgendwo 9", "/q"}};
  EXPECT_EQ(run.geocoderCalls(), expectedCalls);
}

TEST(Geocoding, TheOutputAsNextInputReusesAcceptedRecords) {
  TarvekRun run;
  run.writeFile("tarvek.ein", mixedDossier);
  answerMixed(run);
  ASSERT_EQ(run.run({"Adresse", "Name"}).exitStatus, 0);
  // Feeding the copy back works because Rathaus now carries a Geoadresse equal to its address, so
  // its mark turns from + to o and the old count rises from 3 to 4.
  run.writeFile("tarvek.ein", run.readFile("tarvek.out"));
  const ProcessResult second = run.run({"Adresse", "Name"});
  ASSERT_EQ(second.exitStatus, 0);
  EXPECT_NE(second.out.find("o~o-\r\n 4 old entries.\r\n 0 new entries.\r\n 2 not found.\r\n"),
            std::string::npos)
      << second.out;
  // Only the records that were not accepted are asked again.
  EXPECT_EQ(run.geocoderCalls().size(), 3u + 2u);
}

TEST(Geocoding, ProgressMarksFillLinesOfEightyInARedirectedStream) {
  TarvekRun run;
  std::string dossier = "--\r\n";
  // These records have a matching Geoadresse but no coordinates, so the match alone decides that
  // nothing is asked. The 85 marks break into one line of 80 and a rest of 5.
  for (int i = 0; i < 85; ++i) {
    dossier += crlf("Adresse: A\nGeoadresse: A\n--\n");
  }
  run.writeFile("tarvek.ein", dossier);
  const ProcessResult result = run.run({"Adresse"});
  ASSERT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("(Char's 0)\r\n" + std::string(80, 'o') + "\r\n" + std::string(5, 'o') +
                            "\r\n 85 old entries."),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(run.geocoderCalls().empty());
}

// Nothing is remembered between the records of one run: an address accepted for the first record
// is still asked for the second.
TEST(Geocoding, TheSameNewAddressTwiceIsAskedTwice) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\nAdresse: A\n--\n"));
  run.answer("A", "200,9,1.5,2.5");
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  EXPECT_EQ(run.geocoderCalls().size(), 2u);
}

// The stored Geoadresse (Alt 1) differs from the address (Neu 1), so the old coordinates no longer
// count and the record is asked anew. After a miss they must not reach either list, while the copy
// still keeps the old lines as they were.
TEST(Geocoding, AChangedAddressAnsweredNotFoundLosesItsListEntries) {
  TarvekRun run;
  run.writeFile(
      "tarvek.ein",
      crlf("--\nAdresse: Neu 1\nGeoBreite: 52.5\nGeoLaenge: 13.4\nGeoadresse: Alt 1\n--\n"));
  run.answer("Neu 1", "602,0,0,0");
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.poi"), "");
  EXPECT_EQ(run.readFile("tarvek.bl"), "");
  EXPECT_NE(run.readFile("tarvek.out").find("GeoBreite: 52.5"), std::string::npos);
}

TEST(Geocoding, TheGeocoderCommandMayHoldAtMost124Bytes) {
  TarvekRun run;
  // An address of 113 bytes leaves 11 of the 124 for the rest of the command. The second address
  // has one byte more, makes 125, and ends the run before the geocoder is called for it.
  const std::string longest(113, 'x');
  run.writeFile("tarvek.ein",
                crlf("--\nAdresse: " + longest + "\n--\nAdresse: " + longest + "y\n--\n"));
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 5);
  // The leading "-" is the first record's mark: its address fits, is asked, and counts as not
  // found. The report follows on the same line.
  EXPECT_NE(result.out.find("-" + reportBytes("Unzul\x84ssiger Funktionsaufruf", "0005")),
            std::string::npos)
      << result.out;
  ASSERT_EQ(run.geocoderCalls().size(), 1u);
  EXPECT_EQ(run.geocoderCalls()[0][0], longest);
  // Files are closed with what was written before the failure.
  EXPECT_EQ(run.readFile("tarvek.out"),
            crlf("--\nAdresse: " + longest + "\n--\nAdresse: " + longest + "y\n"));
}

TEST(Geocoding, AMissingAnswerEndsTheRunAndAStaleOneIsNeverTaken) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\n"));
  // The leftover holds an acceptable answer, so a run that read it would succeed with a wrong
  // position. The run must have removed it by the time it looks for the new answer, which is why
  // the file is gone at the end.
  run.writeFile("PELSUND.SNG", crlf("200,9,1.5,2.5\n"));  // left behind by an earlier call
  run.behaviour("nowrite");
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 53);
  EXPECT_NE(result.out.find(reportBytes("Datei nicht gefunden", "0003")), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err,
            "tarvek: PELSUND.SNG: cannot open for reading: No such file or directory (the geocoder "
            "wrote no answer)\n" +
                incompleteCopyLine(3));
  EXPECT_EQ(run.readFile("tarvek.out"), crlf("--\nAdresse: A\n"));
  EXPECT_FALSE(run.exists("PELSUND.SNG"));
}

// Failing to start the geocoder gives the same exit status 53 as a geocoder that wrote nothing;
// only the text in brackets tells the two apart.
TEST(Geocoding, AGeocoderNotOnPathIsNoFailureUntilTheAnswerIsMissing) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\n"));
  run.removeGeocoder();
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 53);
  EXPECT_EQ(result.err,
            "tarvek: PELSUND.SNG: cannot open for reading: No such file or directory (the geocoder "
            "was not found on PATH)\n" +
                incompleteCopyLine(3));
}

TEST(Geocoding, AnAnswerLineEndsAtALineFeedToo) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\nAdresse: B\n--\n"));
  // Answers set by call number are raw bytes, here with a bare line feed. Only the first line of
  // an answer is used, so "more" appears nowhere.
  run.answerCall(1, "200,9,52.5,13.4\n");
  run.answerCall(2, "602,0,0,0\nmore\n");
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  EXPECT_EQ(run.readFile("tarvek.out"),
            crlf("--\nAdresse: A\nGeoGenauigkeit: 9\nGeoBreite: 52.5\nGeoLaenge: 13.4\n"
                 "Geoadresse: A\n--\nAdresse: B\n--\n--\n"));
  EXPECT_EQ(run.readFile("tarvek.poi"), crlf("13.40,52.50,\"A\"\n"));
  EXPECT_EQ(run.readFile("tarvek.non"),
            failureHeaderBytes + crlf("- B (Koordinaten-Code: 602,0,0,0)\n"));
}

TEST(Geocoding, AnEmptyAnswerFileEndsTheRunWithInputPastEnd) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\n"));
  // The answer file exists but has no line to read, which is a different failure from a missing
  // file: 62 instead of 53.
  run.answerCall(1, "");
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 62);
  EXPECT_NE(result.out.find(reportBytes("Eingabe nach Dateiende", "0003")), std::string::npos)
      << result.out;
}

// Each address must arrive as exactly one argument, byte for byte, followed by "/q". If a shell
// interpreted one of them, the call log would differ or a file named "pwned" would appear in the
// run directory.
TEST(Geocoding, AddressesReachTheGeocoderUnchangedAndNothingElseRuns) {
  const std::vector<std::string> addresses = {
      "a; touch pwned",       "b | touch pwned", "c && touch pwned", "$(touch pwned)",
      "`touch pwned`",        "\"q\" 'q' \\",    "x > pwned",        "y < /etc/passwd",
      "%PATH% ~ * ? [a] {b}", "--help"};
  TarvekRun run;
  std::string dossier = "--\r\n";
  for (const std::string& address : addresses) dossier += crlf("Adresse: " + address + "\n--\n");
  run.writeFile("tarvek.ein", dossier);
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  const auto calls = run.geocoderCalls();
  ASSERT_EQ(calls.size(), addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    EXPECT_EQ(calls[i], (std::vector<std::string>{addresses[i], "/q"}));
  }
  EXPECT_FALSE(run.exists("pwned"));
}

TEST(Geocoding, AGeocoderEndedByInterruptEndsTheRunWithTheBreakNotice) {
  TarvekRun run;
  run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\nAdresse: B\n--\n"));
  // Signal 2 is SIGINT, and 130 is 128 + 2. The notice has 14 characters and must be the very last
  // output; record B is never reached.
  run.behaviour("signal 2");
  const ProcessResult result = run.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 130);
  EXPECT_EQ(result.out.substr(result.out.size() - 14), "*Unterbrochen*");
  EXPECT_EQ(run.geocoderCalls().size(), 1u);
  EXPECT_EQ(run.readFile("tarvek.out"), crlf("--\nAdresse: A\n"));
}

}  // namespace
}  // namespace tarvek::testsupport
