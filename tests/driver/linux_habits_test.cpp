// Whole runs of the real binary with the files and habits of a Linux user: LF line ends, a
// byte-order mark, a misspelt key, options, a missing dossier and the help text.
#include <gtest/gtest.h>

#include <sstream>

#include "support/console_text.h"
#include "support/directory_state.h"
#include "support/tarvek_run.h"

namespace tarvek::testsupport {
namespace {

const std::string settingsOfAdresse = "Code: adresse (Char's 7)\r\nName:  (Char's 0)\r\n";

/// The environment of a run, with a command interpreter that fails when it is started.
std::vector<std::string> withoutInterpreter(const TarvekRun& run) {
  std::vector<std::string> environment = run.environment();
  environment.push_back("COMSPEC=/no/such/interpreter");
  return environment;
}

TEST(LinuxHabits, ADossierWithLineFeedsOnlyIsRefusedUntouched) {
  // Lines of 4,000 bytes, each ended by an LF alone.
  const auto lineFeedLines = [](int count) {
    // Each line takes 4,001 bytes with its LF.
    std::string lines;
    for (int i = 0; i < count; ++i) lines += std::string(4000, 'x') + "\n";
    return lines;
  };
  struct Case {
    const char* what;
    std::string dossier;
    bool refused;
  };
  // The search for a CR covers the first 32,768 bytes. Nine lines take 36,009 bytes, so the CR
  // after them comes too late. Eight lines take 32,008, and 759 more bytes put the CR at offset
  // 32,767, the last one searched; its LF already lies beyond. Without any LF there is nothing to
  // refuse.
  const Case cases[] = {
      {"an editor's LF file", "--\nAdresse: A\n--\n", true},
      {"no CR within the first 32 KiB", lineFeedLines(9) + "--\r\n", true},
      {"a CR at the end of the first 32 KiB",
       lineFeedLines(8) + std::string(32 * 1024 - 8 * 4001 - 1, 'y') + "\r\n", false},
      {"no LF at all: one line, as ever", "---", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    run.writeFile("tarvek.ein", c.dossier);
    const DirectoryState before = directoryState(run.workDir());
    const ProcessResult result = run.run({"Adresse"});
    if (!c.refused) {
      // The exit status is left open apart from 1, the status of a refusal. The changed directory
      // shows that the run went ahead.
      EXPECT_NE(result.exitStatus, 1);
      EXPECT_NE(directoryState(run.workDir()), before);
      continue;
    }
    EXPECT_EQ(result.exitStatus, 1);
    // The banner comes before the refusal and goes to standard output, while the reason goes to
    // standard error.
    EXPECT_EQ(result.out, bannerBytes);
    EXPECT_EQ(result.err,
              "tarvek: tarvek.ein: the lines end in LF alone, and Tarvek reads CR LF line ends; "
              "convert it with  sed -i 's/$/\\r/' tarvek.ein  (or unix2dos tarvek.ein)\n");
    EXPECT_EQ(directoryState(run.workDir()), before);
  }
}

// A Ctrl-Z ends a dossier's text. Text behind one would be dropped without a word, and lost
// when the copy replaces the dossier; the run refuses it untouched. Behind one in the last 128
// bytes, the appended line end would overwrite the Ctrl-Z and the byte after it.
TEST(LinuxHabits, ADossierWithTextBehindACtrlZIsRefusedUntouched) {
  std::string records = "--\r\n";
  for (int i = 0; i < 12; ++i) records += "Adresse: Weg " + std::to_string(i) + "\r\n--\r\n";
  const struct {
    const char* what;
    std::string dossier;
    const char* refusal;  // null: the run goes on
  } cases[] = {
      {"records behind it", records.substr(0, 44) + "\x1A" + records.substr(44),
       "line 6 (byte offset 44)"},
      {"text in the last 128 bytes",
       records + "\x1A"
                 "Adresse: Ende\r\n",
       "line 26 (byte offset 246)"},
      {"Ctrl-Zs alone at the end", records + "\x1A\x1A", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    run.writeFile("tarvek.ein", c.dossier);
    const DirectoryState before = directoryState(run.workDir());
    const ProcessResult result = run.run({"Adresse"});
    if (!c.refusal) {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_NE(result.out.find("12 total entries."), std::string::npos) << result.out;
      continue;
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, bannerBytes);
    EXPECT_EQ(result.err, std::string("tarvek: tarvek.ein: a Ctrl-Z on ") + c.refusal +
                              " ends the text there, and Tarvek would not read the rest; remove "
                              "it with  tr -d '\\032' < tarvek.ein > tarvek.ein.tmp && mv "
                              "tarvek.ein.tmp tarvek.ein\n");
    EXPECT_EQ(directoryState(run.workDir()), before);
  }
}

TEST(LinuxHabits, AByteOrderMarkAtTheStartIsDropped) {
  const std::string dossier = crlf("----\nAdresse: A\n----\nAdresse: B\n----\n");
  TarvekRun plain;
  plain.writeFile("tarvek.ein", dossier);
  ASSERT_EQ(plain.run({"Adresse"}).exitStatus, 0);

  TarvekRun marked;
  // The first line is the separator. If the mark stayed on it, no later "----" would match and the
  // dossier would be a single record with "B" as its address, so the two records counted below
  // show that the mark is gone.
  marked.writeFile("tarvek.ein", "\xEF\xBB\xBF" + dossier);
  const ProcessResult result = marked.run({"Adresse"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_NE(result.out.find("--\r\n 2 old entries.\r\n 0 new entries.\r\n 2 not found.\r\n"),
            std::string::npos)
      << result.out;
  // The unmarked run is the measure for calls and files alike, so the mark must not reach the copy
  // either.
  EXPECT_EQ(marked.geocoderCalls(), plain.geocoderCalls());
  for (const char* name : {"tarvek.out", "tarvek.non", "tarvek.poi", "tarvek.bl"}) {
    EXPECT_EQ(marked.readFile(name), plain.readFile(name)) << name;
  }
}

TEST(LinuxHabits, AKeyThatNoRecordHoldsIsNamedAfterAnUnchangedRun) {
  const std::string dossier = crlf(
      "--\nName: Rathaus\nAdresse: Markt 1\nKategorie: Amt\n--\nname: Post\nAdresse: Ring 2\n--\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string warning;  // empty: none
  };
  // A key that was found is not named: "Adresse" with "Nom" warns about "nom" alone. The last case
  // differs from the dossier in case only and gives no warning.
  const Case cases[] = {
      {{"Address"}, "no record holds the key \"address\""},
      {{"Adresse", "Nom"}, "no record holds the key \"nom\""},
      {{"Address", "Nom"}, "no record holds the key \"address\" nor the key \"nom\""},
      {{"adresse", "NAME"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    TarvekRun run;
    run.writeFile("tarvek.ein", dossier);
    const ProcessResult result = run.run(c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.out.ends_with("total entries.\r\n")) << result.out;
    // The warning lists the keys as the dossier spells them, in order of first appearance.
    // "Adresse" stands there once although two records hold it, while "Name" and "name" are two
    // spellings and both appear.
    EXPECT_EQ(result.err, c.warning.empty() ? ""
                                            : "tarvek: tarvek.ein: " + c.warning +
                                                  " (keys match without regard to case); the "
                                                  "records' keys include Name, Adresse, "
                                                  "Kategorie, name\n");
    // The warning does not change the copy, which is the dossier plus the separator written at its
    // end.
    EXPECT_EQ(run.readFile("tarvek.out"), dossier + crlf("--\n"));
  }
}

TEST(LinuxHabits, AnUnknownOptionTouchesNothing) {
  // The first element names its type so that the braces after it can convert to the same type. In
  // the last case a lone "-" is refused even though a valid column follows.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-v"}, {"/?"}, {"--hilfe"}, {"-", "Adresse"}}) {
    SCOPED_TRACE(arguments.front());
    TarvekRun run;
    run.writeFile("tarvek.ein", crlf("--\nAdresse: A\n"));
    run.writeFile("tarvek.out", "earlier results");
    const DirectoryState before = directoryState(run.workDir());
    const ProcessResult result = run.run(arguments, withoutInterpreter(run));
    EXPECT_EQ(result.exitStatus, 2);
    // Not even the banner is shown, so the option is refused before the run begins.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarvek: unknown option " + arguments.front() + "; see tarvek --help\n");
    EXPECT_EQ(directoryState(run.workDir()), before);
    EXPECT_TRUE(run.geocoderCalls().empty());
  }
}

TEST(LinuxHabits, AMissingOrShortDossierIsNamedWithItsDirectory) {
  // The two cases use separate directories, because this run leaves a tarvek.ein behind and a
  // second one there would no longer find the dossier missing.
  TarvekRun missing;
  const ProcessResult created = missing.run({"Adresse"});
  EXPECT_EQ(created.exitStatus, 1);
  EXPECT_EQ(created.out, bannerBytes + "Input file not exists!\r\n");
  EXPECT_EQ(created.err, "tarvek: tarvek.ein: there was no dossier in " +
                             missing.workDir().string() +
                             "; an empty tarvek.ein was created there: fill it with the dossier, "
                             "then run again\n");

  TarvekRun tooShort;
  // Two bytes are the largest size still refused as too short.
  tooShort.writeFile("tarvek.ein", "\r\n");
  const ProcessResult refused = tooShort.run({"Adresse"});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err, "tarvek: tarvek.ein: the dossier in " + tooShort.workDir().string() +
                             " holds 2 bytes or less: no record to read\n");
}

TEST(LinuxHabits, TheHelpTextIsALinuxUsersAndTheRunWithoutColumnKeepsItsUsage) {
  TarvekRun run;
  const ProcessResult help = run.run({"--help"}, withoutInterpreter(run));
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: tarvek COLUMN [NAME]\r\n")) << help.out;
  for (const char* piece : {"Geoadresse", "PELSUND.SNG", "COMSPEC", "PATH", "Exit status:",
                            "--addresses COLUMN", "See tarvek(1) and pelsund(1).\r\n"}) {
    EXPECT_NE(help.out.find(piece), std::string::npos) << piece;
  }
  // The blank after "adress" matters: without it the word would also be found inside a correctly
  // spelt "adresse".
  for (const char* misspelt : {"tarvek.exe", "adress ", "decription", "Using:"}) {
    EXPECT_EQ(help.out.find(misspelt), std::string::npos) << misspelt;
  }
  std::istringstream lines(help.out);
  // The lines end in CR LF and getline removes only the LF, so the 80 bytes include the CR and
  // leave 79 for the text.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_FALSE(run.exists("tarvek.ein"));

  const ProcessResult usage = run.run({});
  EXPECT_EQ(usage.exitStatus, 2);
  // A run without a column prints its own usage text on standard output, with the program name
  // tarvek.exe, and differs from the help in its exit status 2 as well.
  EXPECT_NE(usage.out.find("Using:\r\ntarvek.exe column [name]\r\n"), std::string::npos);
}

TEST(AddressListing, PrintsWhatARunWouldSendAndTouchesNothing) {
  // "Neu" has no earlier result and is listed. "Alt" has both coordinates for the same address and
  // is left out. "Umgezogen" was geocoded for "Weg 4", so "Weg 5" is listed. "Ohne" has no
  // address. The last record is found despite its capitals, its extra blanks and the missing
  // separator.
  const std::string dossier = crlf(
      "--\n"
      "Name: Neu\nAdresse: Markt 1, M\374nster\n--\n"
      "Name: Alt\nAdresse: Ring 3\nGeoadresse: Ring 3\nGeoBreite: 52.5\nGeoLaenge: 13.4\n--\n"
      "Name: Umgezogen\nAdresse: Weg 5\nGeoadresse: Weg 4\nGeoBreite: 52.5\n--\n"
      "Name: Ohne\n--\n"
      "  ADRESSE:   Platz 7  \n"  // the last record, without a separator after it
      "Name: Letzter");
  TarvekRun run;
  run.writeFile("tarvek.ein", dossier);
  const DirectoryState before = directoryState(run.workDir());
  const ProcessResult listed = run.run({"--addresses", "Adresse"}, withoutInterpreter(run));
  EXPECT_EQ(listed.exitStatus, 0);
  EXPECT_EQ(listed.err, "");
  // The listing ends its lines in LF alone, unlike the console output of a run, and passes the
  // byte \374 on unchanged.
  EXPECT_EQ(listed.out, "Markt 1, M\374nster\nWeg 5\nPlatz 7\n");
  // Has to come before the real run below, which writes files into the same directory.
  EXPECT_EQ(directoryState(run.workDir()), before);
  EXPECT_TRUE(run.geocoderCalls().empty());

  // A run over the same dossier asks for exactly these.
  ASSERT_EQ(run.run({"Adresse"}).exitStatus, 0);
  // Joined in the form of the listing, so that one comparison covers the addresses, their number
  // and their order.
  std::string asked;
  for (const std::vector<std::string>& call : run.geocoderCalls()) asked += call.front() + "\n";
  EXPECT_EQ(asked, listed.out);
}

TEST(AddressListing, AnAddressHoldingALineFeedIsLeftOutWithAWord) {
  TarvekRun run;
  // Written without crlf() because the LF after "Markt" must stay bare. It does not end the line,
  // so the address is "Markt\n1", which would look like two addresses in a list with one per line.
  // The CRs nearby keep the dossier from being refused as an LF file.
  run.writeFile("tarvek.ein", "--\r\nAdresse: Markt\n1\r\n--\r\nAdresse: Ring 2\r\n");
  const ProcessResult result = run.run({"--addresses", "Adresse"});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Ring 2\n");
  EXPECT_EQ(result.err, "tarvek: an address that holds a line feed is left out\n");
}

TEST(AddressListing, FailuresAreOneLineOnStandardError) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* dossier;  // nullptr: none
    int status;
    std::string err;
  };
  // The listing differs from a run in two ways here: a missing dossier gives status 53 and is not
  // created, and LF line ends are refused without a banner. A misspelt key is a warning, so its
  // status stays 0.
  const Case cases[] = {
      {"no column",
       {"--addresses"},
       "--\r\nAdresse: A\r\n",
       2,
       "tarvek: --addresses takes one COLUMN; see tarvek --help\n"},
      {"two columns",
       {"--addresses", "a", "b"},
       "--\r\nAdresse: A\r\n",
       2,
       "tarvek: --addresses takes one COLUMN; see tarvek --help\n"},
      {"no dossier, none created",
       {"--addresses", "Adresse"},
       nullptr,
       53,
       "tarvek: tarvek.ein: cannot open for reading: No such file or directory\n"},
      {"LF line ends",
       {"--addresses", "Adresse"},
       "--\nAdresse: A\n",
       1,
       "tarvek: tarvek.ein: the lines end in LF alone, and Tarvek reads CR LF line ends; "
       "convert it with  sed -i 's/$/\\r/' tarvek.ein  (or unix2dos tarvek.ein)\n"},
      {"a misspelt key",
       {"--addresses", "Address"},
       "--\r\nAdresse: A\r\n",
       0,
       "tarvek: tarvek.ein: no record holds the key \"address\" (keys match without regard to "
       "case); the records' keys include Adresse\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TarvekRun run;
    // A null dossier leaves the directory without tarvek.ein, and the comparison at the end shows
    // that none appeared.
    if (c.dossier != nullptr) run.writeFile("tarvek.ein", c.dossier);
    const DirectoryState before = directoryState(run.workDir());
    const ProcessResult result = run.run(c.arguments, withoutInterpreter(run));
    EXPECT_EQ(result.exitStatus, c.status);
    // Standard output stays empty in all five cases, so a program reading the list does not take a
    // message for an address.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(directoryState(run.workDir()), before);
  }
}

}  // namespace
}  // namespace tarvek::testsupport
