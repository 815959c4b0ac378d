// The bash completions: each file registers its function with `complete`, and the function
// offers what the command line can take at the cursor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_run.h"
#include "support/temp_dir.h"

namespace tarvek {
namespace {

using testsupport::TempDir;

/// Sources the completion of `command`, prints its `complete -p` line, then runs its function
/// for `words` (the last the word at the cursor) and prints the offers sorted, one a line.
const char* const completionScript = R"(
  source "$1"; command=$2; shift 2
  complete -p "$command"
  function=$(complete -p "$command" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
  COMP_WORDS=("$command" "$@"); COMP_CWORD=$#
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
)";

// One command line and what it should offer: the last of `words` is the word at the cursor, empty
// when nothing is typed yet, and `offers` is the sorted output with a line end after each offer.
struct CompletionCase {
  std::vector<std::string> words;
  std::string offers;
};

TEST(Completion, EachCommandOffersWhatItsCommandLineTakesAtTheCursor) {
#ifndef PELSUND_BINARY
  GTEST_SKIP() << "pelsund is not built; its completion reads its --help";
#else
  TempDir dir;
  dir.writeFile("tarvek.ein",
                "----\r\nName: A\r\nAdresse: Markt 1\r\nKategorie: Kunde\r\nGeoGenauigkeit: 9\r\n"
                "GeoBreite: 47.1\r\nGeoLaenge: 9.5\r\nGeoadresse: Markt 1\r\n----\r\n"
                "  telefon: 1\r\n----\r\n");
  dir.writeFile("tarvek.out",
                "----\r\nFirma: A\r\nAnschrift: Markt 1\r\nGeoGenauigkeit: 9\r\nGeoBreite: 47.1\r\n"
                "GeoLaenge: 9.5\r\nGeoanschrift: Markt 1\r\n----\r\n");
  dir.writeFile("li.osm.pbf", "");
  dir.writeFile("notes.txt", "");
  const std::string path =
      std::filesystem::path(PELSUND_BINARY).parent_path().string() + ":/usr/bin:/bin";
  const std::vector<std::pair<std::string, std::vector<CompletionCase> > > commands = {
      {"tarvek",
       {
           {{"--a"}, "--addresses\n"},
           {{""}, "Adresse\nKategorie\nName\ntelefon\n"},
           {{"Adresse", "N"}, "Name\n"},
           {{"a"}, "Adresse\n"},  // keys match whatever their case
           {{"T"}, "telefon\n"},
           {{"Adresse", "Name", ""}, "\n"},
           {{"--addresses", "K"}, "Kategorie\n"},
           {{"--addresses", "Adresse", ""}, "\n"},
       }},
      {"pelsund",
       {
           {{""}, "--help\n--version\n-h\ncache\nconfig\nindex\nlookup\nprefetch\nservice\n"},
           {{"ca"}, "cache\n"},
           {{"cache", ""}, "clear\nforget\nstats\n"},
           {{"index", "--o"}, "--output\n"},
           {{"index", "--"}, "--memory\n--output\n"},
           {{"index", ""}, "li.osm.pbf\n"},
           {{"prefetch", "-"}, "-j\n"},
           {{"service", ""}, "stop\n"},
       }},
      {"tarvek-export",
       {
           {{"--format", ""}, "csv\ngeojson\ngpx\nhtml\nkml\n"},
           {{"--input-encoding", "u"}, "utf-8\n"},
           {{"--encoding", ""}, "cp437\nutf-8\n"},
           {{"--no"}, "--no-formula-guard\n"},
           {{"--basemap", ""}, "li.osm.pbf\n"},
           {{"-o", "n"}, "notes.txt\n"},
           {{"--column", ""}, "Anschrift\nFirma\n"},
           {{"--format", "csv", "tarvek.ein", "--name", "k"}, "Kategorie\n"},
       }},
  };
  for (const auto& [command, cases] : commands) {
    const std::string file = std::string(TARVEK_SOURCE_DIR) + "/completions/" + command;
    for (const CompletionCase& c : cases) {
      std::string shown = command;
      for (const std::string& word : c.words) shown += " [" + word + "]";
      SCOPED_TRACE(shown);
      std::vector<std::string> argv = {"/bin/bash", "-c", completionScript, "bash", file, command};
      argv.insert(argv.end(), c.words.begin(), c.words.end());
      const auto run = testsupport::runProcess(argv, dir.path().string(), {"PATH=" + path});
      ASSERT_EQ(run.exitStatus, 0) << run.err;
      const std::size_t registration = run.out.find('\n');
      EXPECT_NE(run.out.substr(0, registration).find("-F _"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.substr(registration + 1), c.offers) << run.err;
    }
  }
#endif
}

}  // namespace
}  // namespace tarvek
