// Whole runs of the real binary where a file of the run is something else: a directory in
// place of a file, an answer the geocoder left as a link that cannot be read, a FIFO or a
// device where a file is read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "faults/three_records.h"

namespace tarvek::testsupport {
namespace {

TEST(BadFiles, AFileOfTheRunThatIsADirectoryEndsTheRunWhereItIsOpened) {
  struct Case {
    std::string directory;
    std::string consoleAfterBanner;
    DirectoryState state;  // the directory after the run, "<directory>" for the one made
  };
  const std::string denied = reportBytes("Pfad-/Datei-Zugriffsfehler", "0000");
  const std::string settings = "Code: adresse (Char's 7)\r\nName: name (Char's 4)\r\n";
  const std::string appended = threeRecords + "\r\n";
  const Case cases[] = {
      {"tarvek.ein", denied, {{"tarvek.ein", "<directory>"}}},
      // The output files are opened in this order; those opened before are left empty, those
      // after are never made.
      {"tarvek.out", settings + denied, {{"tarvek.ein", appended}, {"tarvek.out", "<directory>"}}},
      {"tarvek.bl",
       settings + denied,
       {{"tarvek.ein", appended}, {"tarvek.out", ""}, {"tarvek.bl", "<directory>"}}},
      {"tarvek.poi",
       settings + denied,
       {{"tarvek.ein", appended},
        {"tarvek.out", ""},
        {"tarvek.bl", ""},
        {"tarvek.poi", "<directory>"}}},
      {"tarvek.non",
       settings + denied,
       {{"tarvek.ein", appended},
        {"tarvek.out", ""},
        {"tarvek.bl", ""},
        {"tarvek.poi", ""},
        {"tarvek.non", "<directory>"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    TarvekRun run;
    if (c.directory != "tarvek.ein") run.writeFile("tarvek.ein", threeRecords);
    std::filesystem::create_directory(run.workDir() / c.directory);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 75);
    EXPECT_EQ(result.out, bannerBytes + c.consoleAfterBanner);
    EXPECT_NE(result.err.find("tarvek: " + c.directory + ": cannot open"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(": Is a directory\n"), std::string::npos) << result.err;
    EXPECT_EQ(directoryState(run.workDir()), c.state);
    EXPECT_TRUE(run.geocoderCalls().empty());
  }
}

/// The directory after a run that ended at the first record's answer: the copy holds that
/// record's lines, the lists nothing.
DirectoryState endedAtTheFirstAnswer(const std::string& answerFile) {
  return {{"tarvek.ein", threeRecords + "\r\n"},
          {"tarvek.out", crlf("--\nName: Rathaus\nAdresse: Markt 1\n")},
          {"tarvek.poi", ""},
          {"tarvek.bl", ""},
          {"tarvek.non", failureHeaderBytes},
          {"PELSUND.SNG", answerFile}};
}

TEST(BadFiles, AnAnswerFileThatIsADirectoryIsNeitherRemovedNorRead) {
  TarvekRun run;
  run.writeFile("tarvek.ein", threeRecords);
  std::filesystem::create_directory(run.workDir() / "PELSUND.SNG");

  const ProcessResult result = run.run({"Adresse", "Name"});
  EXPECT_EQ(result.exitStatus, 75);
  EXPECT_EQ(result.out, settingsBytes + reportBytes("Pfad-/Datei-Zugriffsfehler", "0004"));
  EXPECT_EQ(result.err,
            "tarvek: PELSUND.SNG: cannot remove: Is a directory\n" + incompleteCopyLine(4));
  EXPECT_EQ(directoryState(run.workDir()), endedAtTheFirstAnswer("<directory>"));
  // The removal fails before the geocoder would be started.
  EXPECT_TRUE(run.geocoderCalls().empty());
}

TEST(BadFiles, AnAnswerTheGeocoderLeftAsAnUnreadableLinkEndsTheRun) {
  struct Case {
    std::string target;
    int status;
    std::string message;
    std::string diagnostic;
  };
  const Case cases[] = {
      // Reading a process's memory file at its start fails for real with EIO.
      {"/proc/self/mem", 57, "Ger\x84te-E/A-Fehler",
       "tarvek: PELSUND.SNG: cannot read: Input/output error\n"},
      {"/", 75, "Pfad-/Datei-Zugriffsfehler",
       "tarvek: PELSUND.SNG: cannot open for reading: Is a directory\n"},
      {"no-such-answer", 53, "Datei nicht gefunden",
       "tarvek: PELSUND.SNG: cannot open for reading: No such file or directory (the geocoder "
       "wrote no answer)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TarvekRun run;
    run.writeFile("tarvek.ein", threeRecords);
    run.behaviour("link " + c.target);

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, settingsBytes + reportBytes(c.message, "0004"));
    EXPECT_EQ(result.err, c.diagnostic + incompleteCopyLine(4));
    EXPECT_EQ(directoryState(run.workDir()), endedAtTheFirstAnswer("<link to " + c.target + ">"));
    EXPECT_EQ(run.geocoderCalls().size(), 1u);
  }
}

TEST(BadFiles, AnAnswerThatIsNoRegularFileOrTooLargeIsRefusedUnread) {
  struct Case {
    std::string behaviour;
    std::string answerFile;  // as the directory shows it afterwards
    int status;
    std::string message;
    std::string diagnostic;
  };
  const std::string large(64 * 1024 + 1, '\0');
  const Case cases[] = {
      {"link /dev/zero", "<link to /dev/zero>", 75, "Pfad-/Datei-Zugriffsfehler",
       "PELSUND.SNG: not a regular file but a device: nothing to read"},
      {"fifo", "<other>", 75, "Pfad-/Datei-Zugriffsfehler",
       "PELSUND.SNG: not a regular file but a FIFO: nothing to read"},
      {"", large, 5, "Unzul\x84ssiger Funktionsaufruf",
       "PELSUND.SNG: 65537 bytes, more than an answer holds (65536 at most)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message + " " + c.behaviour);
    TarvekRun run;
    run.writeFile("tarvek.ein", threeRecords);
    if (c.behaviour.empty()) {
      run.answerCall(1, large);
    } else {
      run.behaviour(c.behaviour);
    }

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, settingsBytes + reportBytes(c.message, "0004"));
    EXPECT_EQ(result.err, "tarvek: " + c.diagnostic + "\n" + incompleteCopyLine(4));
    EXPECT_EQ(directoryState(run.workDir()), endedAtTheFirstAnswer(c.answerFile));
  }
}

TEST(BadFiles, ADossierThatIsAFifoOrADeviceIsRefusedUntouched) {
  for (const std::string kind : {"a FIFO", "a device"}) {
    SCOPED_TRACE(kind);
    TarvekRun run;
    if (kind == "a FIFO") {
      ASSERT_EQ(::mkfifo((run.workDir() / "tarvek.ein").c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", run.workDir() / "tarvek.ein");
    }
    const DirectoryState before = directoryState(run.workDir());

    const ProcessResult result = run.run({"Adresse", "Name"});
    EXPECT_EQ(result.exitStatus, 75);
    EXPECT_EQ(result.out, bannerBytes + reportBytes("Pfad-/Datei-Zugriffsfehler", "0000"));
    EXPECT_EQ(result.err,
              "tarvek: tarvek.ein: not a regular file but " + kind + ": nothing to read\n");
    EXPECT_EQ(directoryState(run.workDir()), before);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
