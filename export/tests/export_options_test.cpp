// The command line of tarvek-export, read in-process.
#include "export_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvek::exporter {
namespace {

// A command line that is accepted, with the value expected of each option, including those left at
// their defaults.
struct ValidCase {
  // The views point into string literals, which outlive the table.
  std::vector<std::string_view> arguments;
  Format format;
  std::string column;
  std::string name;
  std::string output;
  std::string dossier;
  bool all;
};

TEST(ExportOptions, ReadsEachOptionInBothFormsAndTheDossier) {
  // The first row pins the defaults. An empty `--name=` is accepted and clears the name key,
  // whereas an empty `--column=` is refused in the test below.
  const std::vector<ValidCase> cases = {
      {{}, Format::geojson, "Adresse", "Name", "", "tarvek.out", false},
      {{"--format=html", "-o", "map.html", "kunden.out"},
       Format::html,
       "Adresse",
       "Name",
       "map.html",
       "kunden.out",
       false},
      {{"--column", "Anschrift", "--name=", "--all", "--output=p.csv", "--format", "csv"},
       Format::csv,
       "Anschrift",
       "",
       "p.csv",
       "tarvek.out",
       true},
      // After "--" a name that starts with "-" is the dossier's.
      {{"--", "-alt.out"}, Format::geojson, "Adresse", "Name", "", "-alt.out", false},
  };
  for (const ValidCase& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    SCOPED_TRACE(c.dossier + " " + c.output);
    EXPECT_EQ(line.action, CommandLine::Action::run);
    EXPECT_EQ(line.options.format, c.format);
    EXPECT_EQ(line.options.column, c.column);
    EXPECT_EQ(line.options.name, c.name);
    EXPECT_EQ(line.options.output, c.output);
    EXPECT_EQ(line.options.dossier, c.dossier);
    EXPECT_EQ(line.options.all, c.all);
  }
  // Given together with csv because cp437 is refused for the other formats.
  EXPECT_EQ(parseCommandLine({"--format", "csv", "--encoding", "cp437"}).options.encoding,
            Encoding::cp437);
  // The default looks at the input itself; on the command line it is spelled "auto".
  EXPECT_EQ(parseCommandLine({}).options.inputEncoding, InputEncoding::automatic);
  EXPECT_EQ(parseCommandLine({"--input-encoding=utf-8"}).options.inputEncoding,
            InputEncoding::utf8);
  EXPECT_EQ(parseCommandLine({"--input-encoding", "cp437"}).options.inputEncoding,
            InputEncoding::cp437);
  // The guard is on unless it is switched off, so a plain CSV export has its formula-like cells
  // defused.
  EXPECT_TRUE(parseCommandLine({}).options.guardCells);
  EXPECT_FALSE(parseCommandLine({"--no-formula-guard"}).options.guardCells);
}

TEST(ExportOptions, RefusesWhatCannotBeDoneSayingWhy) {
  // An option with no argument after it lacks its value, but an empty argument, as after `-o`, is
  // a value and gets its own message. Long options must be spelled exactly: `--formats` is not
  // taken for `--format`.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--format"}, "option '--format' needs a value"},
      {{"--formats", "csv"}, "unknown option '--formats'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--encoding", "latin1"}, "unknown encoding 'latin1' (utf-8 or cp437)"},
      {{"--input-encoding", "latin1"}, "unknown input encoding 'latin1' (auto, utf-8 or cp437)"},
      {{"--column="}, "the address key given by --column is empty"},
      {{"-o", ""}, "the output file name is empty"},
      {{"--basemap", "li.osm.pbf"}, "--basemap applies to the map page only (--format html)"},
      {{"a.out", "b.out"}, "more than one dossier given"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    // Caught by hand because the wording is compared too. An exception of another type is not
    // caught here and fails the test.
    try {
      parseCommandLine(arguments);
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      // `message` is a std::string, so this compares the text and not two pointers.
      EXPECT_EQ(error.what(), message);
    }
  }
}

}  // namespace
}  // namespace tarvek::exporter
