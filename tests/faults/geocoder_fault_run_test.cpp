// Whole runs of the real binary with a geocoder that misbehaves: killed, failing, answering
// garbage or far too much.
#include <gtest/gtest.h>

#include "faults/three_records.h"

namespace tarvek::testsupport {
namespace {

/// A run of the three records whose geocoder accepts the first one.
void prepare(TarvekRun& run) {
  run.writeFile("tarvek.ein", threeRecords);
  run.answer(acceptedAddress, acceptedAnswer);
}

const std::string summaryOfThree =
    "+o-\r\n 2 old entries.\r\n 1 new entries.\r\n 1 not found.\r\n 3 total entries.\r\n";

TEST(GeocoderFaults, ItsExitStatusAndTheSignalThatEndedItAreNotExamined) {
  // SIGINT alone means the user's break; any other end of the geocoder is its own business.
  for (const char* behaviour : {"signal 9", "signal 15", "exit 1", "exit 255"}) {
    SCOPED_TRACE(behaviour);
    TarvekRun run;
    prepare(run);
    run.behaviour(behaviour);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, settingsBytes + summaryOfThree);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(directoryState(run.workDir()), completeState());
  }
}

TEST(GeocoderFaults, AGarbageAnswerIsNotFoundUnderTheAnswerRules) {
  // NUL bytes are dropped and a Ctrl-Z ends the answer; what is left is a status that is
  // not 200.
  TarvekRun run;
  prepare(run);
  run.answerCall(1, std::string("\xFF\xFE\0g\x01rbage\032200,9,1,2\r\n", 20));
  const ProcessResult result = run.run({"Adresse", "Name"});

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, settingsBytes +
                            "-o-\r\n 3 old entries.\r\n 0 new entries.\r\n 2 not found.\r\n"
                            " 3 total entries.\r\n");
  DirectoryState expected = completeState();
  expected["tarvek.out"] = crlf(
      "--\nName: Rathaus\nAdresse: Markt 1\n--\nName: Alt\nAdresse: Ring 3\nGeoBreite: 52.5\n"
      "GeoLaenge: 13.4\nGeoadresse: Ring 3\n--\nAdresse: Nirgendwo\n--\n--\n");
  expected["tarvek.poi"] = crlf("13.40,52.50,\"Alt Ring 3\"\n");
  expected["tarvek.bl"] = crlf("#BL 52.5 13.4 Alt \n");
  expected["tarvek.non"] =
      failureHeaderBytes + crlf(
                               "Rathaus - Markt 1 (Koordinaten-Code: \xFF\xFEg\x01rbage)\n"
                               "- Nirgendwo (Koordinaten-Code: 602,0,0,0)\n");
  EXPECT_EQ(directoryState(run.workDir()), expected);
}

TEST(GeocoderFaults, AnAnswerItsRulesCannotTakeEndsTheRunAtThatRecord) {
  struct Case {
    std::string answer;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"200,1e999,51.48,11.97\r\n", 6, "\232berlauf"},
      {"200,8.5%,51.48,11.97\r\n", 13, "Unvertr\x84gliche Datentypen"},
      // The longest line is read, but its pieces held together outgrow the string space.
      {"200,9," + std::string(32760, '7') + "\r\n", 14,
       "Platz f\x81r Zeichenkette nicht ausreichend"},
      // One byte more than a line may hold, and more.
      {"200,9," + std::string(32761, '7') + "\r\n", 5, "Unzul\x84ssiger Funktionsaufruf"},
      {"200,9," + std::string(40000, '7') + "\r\n", 5, "Unzul\x84ssiger Funktionsaufruf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TarvekRun run;
    prepare(run);
    run.answerCall(1, c.answer);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, settingsBytes + reportBytes(c.message, "0004"));
    EXPECT_EQ(directoryState(run.workDir()),
              (DirectoryState{{"tarvek.ein", threeRecords + "\r\n"},
                              {"tarvek.out", crlf("--\nName: Rathaus\nAdresse: Markt 1\n")},
                              {"tarvek.poi", ""},
                              {"tarvek.bl", ""},
                              {"tarvek.non", failureHeaderBytes},
                              {"PELSUND.SNG", c.answer}}));
  }
}

}  // namespace
}  // namespace tarvek::testsupport
