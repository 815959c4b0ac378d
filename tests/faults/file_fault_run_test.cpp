// Whole runs in-process with the file services behind a fault-injecting seam: a full disk on
// each file in turn, an I/O error, an answer that cannot be read. Each case pins the report,
// the exit status and the bytes of every file in the directory.
#include <gtest/gtest.h>

#include <cerrno>

#include "faults/three_records.h"
#include "support/in_process_run.h"

namespace tarvek::testsupport {
namespace {

using Call = FaultFileSystem::Call;

class SeamRun : public ::testing::Test {
 protected:
  SeamRun() {
    run.dir.writeFile("tarvek.ein", threeRecords);
    run.geocoder.answers[acceptedAddress] = acceptedAnswer;
  }

  int runWholly() {
    const int status = run.run({"Adresse", "Name"});
    EXPECT_EQ(run.files.openHandles(), 0u);
    return status;
  }

  InProcessRun run;
};

TEST_F(SeamRun, NothingDisturbedGivesTheCompleteState) {
  EXPECT_EQ(runWholly(), 0);
  EXPECT_EQ(directoryState(run.dir.path()), completeState());
}

TEST_F(SeamRun, AFullDiskOnEachFileInTurnKeepsWhatReachedItAndCompletesTheOthers) {
  struct Case {
    std::string file;
    std::size_t room;          // the bytes of the file that still fit on the disk
    std::string consoleAfter;  // what follows the settings lines
  };
  const Case cases[] = {
      // The append comes before any output file is opened: only the dossier is touched.
      {"tarvek.ein", 1, reportBytes("Diskette/Festplatte voll", "0000")},
      // The others are small, so their bytes reach the disk at the final close, after the
      // last record: the marks are all shown, the summary is not.
      {"tarvek.out", 7, "+o-" + reportBytes("Diskette/Festplatte voll", "000D")},
      {"tarvek.bl", 7, "+o-" + reportBytes("Diskette/Festplatte voll", "000D")},
      {"tarvek.poi", 7, "+o-" + reportBytes("Diskette/Festplatte voll", "000D")},
      {"tarvek.non", 0, "+o-" + reportBytes("Diskette/Festplatte voll", "000D")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    InProcessRun faulted;
    faulted.dir.writeFile("tarvek.ein", threeRecords);
    faulted.geocoder.answers = run.geocoder.answers;
    faulted.files.fillDiskAfter(c.room, c.file);

    EXPECT_EQ(faulted.run({"Adresse", "Name"}), 61);
    EXPECT_EQ(faulted.console.output, settingsBytes + c.consoleAfter);
    EXPECT_EQ(faulted.console.diagnostics, "tarvek: " + c.file +
                                               ": cannot write: No space left on device\n" +
                                               (c.file == "tarvek.out" ? unwrittenCopyLine : ""));
    DirectoryState expected = completeState();
    if (c.file == "tarvek.ein") {
      expected = {{"tarvek.ein", threeRecords + "\r"}};
    } else {
      expected[c.file].resize(c.room);
    }
    EXPECT_EQ(directoryState(faulted.dir.path()), expected);
    EXPECT_EQ(faulted.files.openHandles(), 0u);
  }
}

TEST_F(SeamRun, AnIoErrorInTheMiddleOfTheCopyEndsTheRunAtThatLine) {
  // A long note in the second record fills the copy's first two blocks; the second write-out
  // fails while that line is written, so the copy keeps exactly its first block and the lists
  // hold the first record's entries only.
  const std::string note = "Notiz: " + std::string(1000, 'n');
  run.dir.writeFile("tarvek.ein", crlf("--\nName: Rathaus\nAdresse: Markt 1\n--\n" + note +
                                       "\nAdresse: Nirgendwo\n--\n"));
  run.files.failCall(Call::write, 2, EIO, "tarvek.out");

  EXPECT_EQ(runWholly(), 57);
  EXPECT_EQ(run.console.output, settingsBytes + "+" + reportBytes("Ger\x84te-E/A-Fehler", "0005"));
  EXPECT_EQ(run.console.diagnostics,
            "tarvek: tarvek.out: cannot write: Input/output error\n" + incompleteCopyLine(5));
  const std::string copy = crlf(
      "--\nName: Rathaus\nAdresse: Markt 1\nGeoGenauigkeit: 8\nGeoBreite: 51.48\n"
      "GeoLaenge: 11.97\nGeoadresse: Markt 1\n--\n" +
      note + "\n");
  EXPECT_EQ(directoryState(run.dir.path()),
            (DirectoryState{
                {"tarvek.ein", crlf("--\nName: Rathaus\nAdresse: Markt 1\n--\n" + note +
                                    "\nAdresse: Nirgendwo\n--\n\n")},
                {"tarvek.out", copy.substr(0, 512)},
                {"tarvek.poi", crlf("11.970,51.480,\"Rathaus Markt 1\"\n")},
                {"tarvek.bl", crlf("#BL 51.48 11.97 Rathaus \n")},
                {"tarvek.non", failureHeaderBytes},
                {"PELSUND.SNG", "200,8,51.48,11.97\r\n"},
            }));
}

TEST_F(SeamRun, AnAnswerThatCannotBeReadEndsTheRunAtTheFirstRecord) {
  struct Case {
    Call call;
    int error;
    int status;
    std::string message;
    std::string diagnostic;
  };
  const Case cases[] = {
      {Call::open, EACCES, 75, "Pfad-/Datei-Zugriffsfehler",
       "tarvek: PELSUND.SNG: cannot open for reading: Permission denied\n"},
      {Call::read, EIO, 57, "Ger\x84te-E/A-Fehler",
       "tarvek: PELSUND.SNG: cannot read: Input/output error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    InProcessRun faulted;
    faulted.dir.writeFile("tarvek.ein", threeRecords);
    faulted.geocoder.answers = run.geocoder.answers;
    faulted.files.failCall(c.call, 1, c.error, "PELSUND.SNG");

    EXPECT_EQ(faulted.run({"Adresse", "Name"}), c.status);
    EXPECT_EQ(faulted.console.output, settingsBytes + reportBytes(c.message, "0004"));
    EXPECT_EQ(faulted.console.diagnostics, c.diagnostic + incompleteCopyLine(4));
    EXPECT_EQ(directoryState(faulted.dir.path()),
              (DirectoryState{
                  {"tarvek.ein", threeRecords + "\r\n"},
                  {"tarvek.out", crlf("--\nName: Rathaus\nAdresse: Markt 1\n")},
                  {"tarvek.poi", ""},
                  {"tarvek.bl", ""},
                  {"tarvek.non", failureHeaderBytes},
                  {"PELSUND.SNG", "200,8,51.48,11.97\r\n"},
              }));
    EXPECT_EQ(faulted.files.openHandles(), 0u);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
