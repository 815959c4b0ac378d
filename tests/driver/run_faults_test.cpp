// Whole runs in-process with failing file services: the report, the diagnostic, the exit status
// and what every file holds afterwards.
#include <gtest/gtest.h>

#include <cerrno>

#include "support/console_text.h"
#include "support/in_process_run.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

using Call = FaultFileSystem::Call;

const std::string settingsBytes = "Code: adresse (Char's 7)\r\nName:  (Char's 0)\r\n";

TEST(RunFaults, ADossierThatMayOnlyBeReadEndsTheRunAtTheAppend) {
  InProcessRun run;
  const std::string dossier = crlf("--\nAdresse: A\n");
  run.dir.writeFile("tarvek.ein", dossier);
  // Read and write access is refused, read-only access is granted: the probe gets in, the
  // append does not.
  for (int nth : {1, 2, 4, 5}) run.files.failCall(Call::open, nth, EACCES, "tarvek.ein");

  EXPECT_EQ(run.run({"Adresse"}), 75);
  EXPECT_EQ(run.console.output,
            bannerBytes + settingsBytes + reportBytes("Pfad-/Datei-Zugriffsfehler", "0000"));
  EXPECT_EQ(run.console.diagnostics,
            "tarvek: tarvek.ein: cannot open for appending: Permission denied\n");
  EXPECT_EQ(run.dir.readFile("tarvek.ein"), dossier);
  EXPECT_FALSE(run.dir.exists("tarvek.out"));
}

TEST(RunFaults, AFullDiskOnOneListLeavesTheOtherFilesComplete) {
  InProcessRun run;
  run.dir.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\nAdresse: B\n--\n"));
  run.geocoder.answers = {{"A", "200,8,1.5,2.5"}, {"B", "200,8,3.5,4.5"}};
  run.files.failCall(Call::write, 1, ENOSPC, "tarvek.poi");

  EXPECT_EQ(run.run({"Adresse"}), 61);
  EXPECT_EQ(run.console.output,
            bannerBytes + settingsBytes + "++" + reportBytes("Diskette/Festplatte voll", "0006"));
  EXPECT_EQ(run.console.diagnostics, "tarvek: tarvek.poi: cannot write: No space left on device\n");
  EXPECT_EQ(run.dir.readFile("tarvek.poi"), "");
  EXPECT_EQ(run.dir.readFile("tarvek.bl"), crlf("#BL 1.5 2.5 \n#BL 3.5 4.5 \n"));
  EXPECT_EQ(run.dir.readFile("tarvek.out"),
            crlf("--\nAdresse: A\nGeoGenauigkeit: 8\nGeoBreite: 1.5\nGeoLaenge: 2.5\n"
                 "Geoadresse: A\n--\nAdresse: B\nGeoGenauigkeit: 8\nGeoBreite: 3.5\n"
                 "GeoLaenge: 4.5\nGeoadresse: B\n--\n--\n"));
  EXPECT_EQ(run.files.openHandles(), 0);
}

TEST(RunFaults, LinesTooLongForTheStringSpaceEndTheRun) {
  // A line is held twice while it is scanned (as read and trimmed): 30,000 bytes do not fit
  // twice; 32,767 bytes are more than a line may hold at all.
  for (const auto& [length, number] : {std::pair{30000, 14}, std::pair{32767, 5}}) {
    SCOPED_TRACE(length);
    InProcessRun run;
    run.dir.writeFile("tarvek.ein", crlf("--\n" + std::string(length, 'x') + "\n--\n"));
    EXPECT_EQ(run.run({"Adresse"}), number);
    EXPECT_EQ(run.dir.readFile("tarvek.out"), crlf("--\n"));
  }
}

}  // namespace
}  // namespace tarvek::testsupport
