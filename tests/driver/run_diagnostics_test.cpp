// The lines on standard error that tell a user why a run that looks complete did not do what
// they meant: a geocoder that failed, a title line taken for the separator, a path given as the
// column, and dossier bytes that would break such a line.
#include <gtest/gtest.h>

#include "support/console_text.h"
#include "support/in_process_run.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

TEST(RunDiagnostics, AGeocoderThatFailedIsCountedAfterTheSummary) {
  struct Case {
    std::map<std::string, std::string> answers;
    std::string line;  // empty: none
  };
  const std::string note =
      " addresses it was asked; its messages are above. They are listed in tarvek.non and "
      "asked again by the next run\n";
  const Case cases[] = {
      {{{"A", "500,0,0,0"}, {"B", "200,8,1.5,2.5"}, {"C", ""}},
       "tarvek: the geocoder failed (answer 500, or an empty line) for 2 of the 3" + note},
      {{{"A", "500,0,0,0"}, {"B", "500,0,0,0"}, {"C", "500,0,0,0"}},
       "tarvek: the geocoder failed (answer 500, or an empty line) for 3 of the 3" + note},
      // Not found and too inaccurate are answers, no failures.
      {{{"A", "602,0,0,0"}, {"B", "200,3,1.5,2.5"}, {"C", "601"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InProcessRun run;
    run.dir.writeFile("tarvek.ein", crlf("--\nAdresse: A\n--\nAdresse: B\n--\nAdresse: C\n--\n"
                                         "Adresse: B\nGeoadresse: B\n--\n"));
    run.geocoder.answers = c.answers;
    EXPECT_EQ(run.run({"Adresse"}), 0);
    EXPECT_EQ(run.console.diagnostics, c.line);
  }
}

TEST(RunDiagnostics, AFirstLineThatNoOtherEqualsIsNamedWhenItMadeOneRecordOfSeveral) {
  struct Case {
    std::string dossier;
    std::string line;  // empty: none
  };
  const Case cases[] = {
      {"Meine Kontakte 2024\n----\nName: A\nAdresse: X\n----\nName: B\nAdresse: Y\n----\n",
       "tarvek: tarvek.ein: no other line equals its first line \"Meine Kontakte 2024\", the "
       "separator line, so the whole dossier was read as one record with 2 address lines. The "
       "first line separates the records: put a line such as ---- first, and between the "
       "records\n"},
      // A long first line is shown in part; its control bytes are written out.
      {std::string(30, 'T') + "\t" + std::string(40, 'T') + "\nName: A\nAdresse: X\nAdresse: Y\n",
       "tarvek: tarvek.ein: no other line equals its first line \"" + std::string(30, 'T') + "\\t" +
           std::string(29, 'T') +
           "...\", the separator line, so the whole dossier was read as one record with 2 "
           "address lines. The first line separates the records: put a line such as ---- "
           "first, and between the records\n"},
      // One record without a closing separator line is a dossier of one record.
      {"----\nName: A\nAdresse: X\n", ""},
      {"----\nName: A\nAdresse: X\n----\nAdresse: Y\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dossier);
    InProcessRun run;
    run.dir.writeFile("tarvek.ein", crlf(c.dossier));
    EXPECT_EQ(run.run({"Adresse", "Name"}), 0);
    EXPECT_EQ(run.console.diagnostics, c.line);
  }
}

TEST(RunDiagnostics, AColumnThatLooksLikeAFileGetsAHintAndTheRunGoesOnAsEver) {
  struct Case {
    std::string column;
    bool hint;
  };
  const Case cases[] = {
      {"/home/jutta/book.ein", true},
      {"book.ein", true},  // exists in the run's directory
      {"Adresse", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    InProcessRun run;
    run.dir.writeFile("book.ein", crlf("--\nAdresse: X\n--\n"));
    EXPECT_EQ(run.run({c.column}), 1);
    const std::string hint = "tarvek: \"" + c.column +
                             "\" is taken as the key of the address lines, but it looks like a "
                             "file: tarvek works on tarvek.ein in the current directory. Copy the "
                             "dossier there as tarvek.ein and name its address key, e.g. tarvek "
                             "Adresse Name\n";
    EXPECT_EQ(run.console.diagnostics.starts_with(hint), c.hint) << run.console.diagnostics;
    // The dossier is missing: the run creates it empty, as it always did.
    EXPECT_EQ(run.dir.readFile("tarvek.ein"), "");
  }
}

TEST(RunDiagnostics, ControlBytesOfADossierAreWrittenOutInEveryLine) {
  InProcessRun run;
  // An LF alone is an ordinary byte of a line, and a CR alone ends one.
  run.dir.writeFile(
      "tarvek.ein",
      "--\r\nNa\tme: A\r\nAdr\nesse: B\r\nFarbe\x1b[31m: rot\r\nOrt\rPlz: C\r\n--\r\n");
  EXPECT_EQ(run.run({"Adresse"}), 0);
  EXPECT_EQ(run.console.diagnostics,
            "tarvek: tarvek.ein: no record holds the key \"adresse\" (keys match without regard "
            "to case); the records' keys include Na\\tme, Adr\\nesse, Farbe\\x1b[31m, Plz\n");
}

}  // namespace
}  // namespace tarvek::testsupport
