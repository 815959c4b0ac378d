// What tarvek-export does with bad input: a clear line on standard error and exit status 1,
// nothing written in the output's place; a malformed record is only left out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "export_run.h"

namespace tarvek::exporter::testing {
namespace {

using testsupport::TempDir;

/// A dossier of one positioned record with the given position lines.
std::string dossierWithPosition(const std::string& latitude, const std::string& longitude) {
  return "----\r\nName: A\r\nAdresse: Markt 1, Weimar\r\nGeoGenauigkeit: 9\r\n"
         "GeoBreite: " +
         latitude + "\r\nGeoLaenge: " + longitude +
         "\r\n"
         "Geoadresse: Markt 1, Weimar\r\n----\r\n";
}

/// `dossier` with every CR LF line end turned into an LF alone.
std::string lfOnly(std::string dossier) {
  // Only the CR is erased, so the pair found is gone and the next search, again from the start,
  // moves on to the next one. The loop ends when no pair is left.
  for (std::size_t at; (at = dossier.find("\r\n")) != std::string::npos;) dossier.erase(at, 1);
  return dossier;
}

// One refused run. `what` only labels a failure; the other fields set up the run and give its
// expected standard error.
struct ErrorCase {
  const char* what;
  // Empty means that no tarvek.out is written at all, so a case with an empty dossier file cannot
  // be expressed here.
  std::string dossier;
  // Without the output option: the loop adds `-o out.file` to every case.
  std::vector<std::string> arguments;
  // All of standard error, compared exactly, so a second message or a missing line end fails the
  // case.
  std::string diagnostic;
};

TEST(ExportErrors, BadInputEndsWithOneClearLineAndStatusOneWritingNothing) {
  const std::vector<ErrorCase> cases = {
      {"missing dossier",
       "",
       {"gone.out"},
       "tarvek-export: gone.out: cannot open for reading: No such file or directory\n"},
      {"unknown format",
       smallDossier,
       {"--format", "shp"},
       "tarvek-export: unknown format 'shp' (geojson, gpx, kml, csv or html)\n"
       "Try 'tarvek-export --help'.\n"},
      {"latitude out of range",
       dossierWithPosition("95.5", "11.3"),
       {},
       "tarvek-export: tarvek.out:5: GeoBreite \"95.5\" is out of range (-90 to 90)\n"},
      {"longitude out of range",
       dossierWithPosition("50.9", "-180.25"),
       {"--format", "html"},
       "tarvek-export: tarvek.out:6: GeoLaenge \"-180.25\" is out of range (-180 to 180)\n"},
      {"LF line ends, as a Linux editor writes them",
       lfOnly(dossierWithPosition("50.9", "11.3")),
       {},
       "tarvek-export: tarvek.out: the lines end in LF alone, and Tarvek reads CR LF line "
       "ends; convert it with  sed -i 's/$/\\r/' tarvek.out  (or unix2dos tarvek.out)\n"},
      {"records behind a Ctrl-Z, which would be left out without a word",
       dossierWithPosition("50.9", "11.3") + "\x1A" + dossierWithPosition("50.9", "11.3"),
       {},
       "tarvek-export: tarvek.out: a Ctrl-Z on line 9 (byte offset 129) ends the text there, "
       "and Tarvek would not read the rest; remove it with  tr -d '\\032' < tarvek.out > "
       "tarvek.out.tmp && mv tarvek.out.tmp tarvek.out\n"},
      {"a basemap that is not there",
       smallDossier,
       {"--format", "html", "--basemap", "gone.osm.pbf"},
       "tarvek-export: gone.osm.pbf: cannot open for reading: No such file or directory\n"},
      {"a basemap that is a device",
       smallDossier,
       {"--format", "html", "--basemap", "/dev/zero"},
       "tarvek-export: /dev/zero: the basemap is no regular file (an OpenStreetMap extract, "
       ".osm.pbf or .osm, is expected)\n"},
      {"a basemap that is no extract",
       smallDossier,
       {"--format", "html", "--basemap", "tarvek.out"},
       "tarvek-export: tarvek.out: cannot be read as an OpenStreetMap extract: "
       "Could not detect file format for filename 'tarvek.out'.\n"},
      {"CP437 for a UTF-8 format",
       smallDossier,
       {"--format", "kml", "--encoding", "cp437"},
       "tarvek-export: --encoding cp437 applies to CSV only: GeoJSON, GPX, KML and the map page "
       "are UTF-8 by their formats\nTry 'tarvek-export --help'.\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (!c.dossier.empty()) dir.writeFile("tarvek.out", c.dossier);
    dir.writeFile("out.file", "the previous export");
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-o", "out.file"});
    const auto result = runExport(dir, arguments);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, c.diagnostic);
    EXPECT_EQ(dir.readFile("out.file"), "the previous export");
    const std::size_t files = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    EXPECT_EQ(files, c.dossier.empty() ? 1u : 2u) << "a part file was left behind";
  }
}

TEST(ExportErrors, ANoteQuotesControlBytesEscaped) {
  TempDir dir;
  // The hex escape ends at "[", which is no hex digit, so the value holds a real ESC byte and a
  // real tab. Printed raw, ESC [2J would clear the reader's terminal; the expected text has
  // backslashes in their place.
  dir.writeFile("tarvek.out", dossierWithPosition("4\x1b[2J8\t1", "11.3"));
  const auto result = runExport(dir, {});
  // The dossier's only record is skipped and the run still counts as a success.
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "tarvek-export: tarvek.out:2: record skipped: GeoBreite \"4\\x1b[2J8\\t1\" is not a "
            "number\n");
}

TEST(ExportErrors, AnOutputThatIsAnInputItselfIsRefusedTouchingNothing) {
  namespace fs = std::filesystem;
  // Each output name comes with the step that makes it an alias of tarvek.out. The first two need
  // none: they are the same path, written plainly and with "./". A comparison of names alone would
  // miss the last three.
  const std::vector<std::pair<const char*, std::function<void(const TempDir&)>>> aliases = {
      {"tarvek.out", [](const TempDir&) {}},
      {"./tarvek.out", [](const TempDir&) {}},
      {"hard.csv",
       [](const TempDir& d) {
         fs::create_hard_link(d.pathOf("tarvek.out"), d.pathOf("hard.csv"));
       }},
      {"soft.csv",
       [](const TempDir& d) { fs::create_symlink("tarvek.out", d.pathOf("soft.csv")); }},
  };
  for (const auto& [output, make] : aliases) {
    SCOPED_TRACE(output);
    TempDir dir;
    dir.writeFile("tarvek.out", smallDossier);
    // This has to follow the writing of the dossier, because a hard link needs an existing target,
    // and precede the count below, which includes the link.
    make(dir);
    // One entry for the two path spellings, two for the links. The count is taken again after the
    // run to show that no file was added or removed.
    const auto files = std::distance(fs::directory_iterator(dir.path()), {});
    const auto result = runExport(dir, {"--format", "csv", "-o", output});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, std::string("tarvek-export: ") + output +
                              ": the output is the dossier tarvek.out itself; nothing written "
                              "(name another file with -o)\n");
    // For the links this also covers the alias, since both names lead to the same content.
    EXPECT_EQ(dir.readFile("tarvek.out"), smallDossier);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), files);
  }
  // The extract read for the map's background is an input too.
  TempDir dir;
  dir.writeFile("tarvek.out", smallDossier);
  // This text is no real extract, yet the refusal expected below is about the output's name, so
  // that check has to come before the basemap is parsed.
  dir.writeFile("li.osm.pbf", "the extract");
  const auto result =
      runExport(dir, {"--format", "html", "--basemap", "li.osm.pbf", "-o", "li.osm.pbf"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "tarvek-export: li.osm.pbf: the output is the basemap li.osm.pbf itself; nothing "
            "written (name another file with -o)\n");
  EXPECT_EQ(dir.readFile("li.osm.pbf"), "the extract");
}

TEST(ExportErrors, AnOutputThatCannotBeWrittenEndsWithStatusOne) {
  TempDir dir;
  dir.writeFile("tarvek.out", smallDossier);
  // A device is written in place, not replaced; this one is always full.
  const auto full = runExport(dir, {"-o", "/dev/full"});
  EXPECT_EQ(full.exitStatus, 1);
  EXPECT_EQ(full.err, "tarvek-export: /dev/full: cannot write: No space left on device\n");
  // The folder "gone" does not exist and is not created for the user. The failure comes on
  // creating the file, hence "cannot create" here and "cannot write" for the full device.
  const auto noFolder = runExport(dir, {"-o", "gone/map.html"});
  EXPECT_EQ(noFolder.exitStatus, 1);
  EXPECT_EQ(noFolder.err,
            "tarvek-export: gone/map.html: cannot create: No such file or directory\n");
}

TEST(ExportErrors, AMalformedRecordIsSkippedWithANoteAndTheRestExported) {
  TempDir dir;
  // Three records that follow the one with "50,98": B has an accuracy that is no number, C has a
  // latitude without a longitude, and D is sound but has no GeoGenauigkeit line.
  const std::string records[] = {
      "Name: B\r\nAdresse: Markt 2\r\nGeoBreite: 50.1\r\nGeoLaenge: 11.2\r\n"
      "Geoadresse: Markt 2\r\nGeoGenauigkeit: hoch\r\n----\r\n",
      "Name: C\r\nAdresse: Markt 3\r\nGeoBreite: 50.2\r\nGeoadresse: Markt 3\r\n----\r\n",
      "Name: D\r\nAdresse: Markt 4\r\nGeoBreite: 50.3\r\nGeoLaenge: 11.4\r\n"
      "Geoadresse: Markt 4\r\n----\r\n"};
  dir.writeFile("tarvek.out",
                dossierWithPosition("50,98", "11.3") + records[0] + records[1] + records[2]);
  const auto result = runExport(dir, {});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err,
            "tarvek-export: tarvek.out:2: record skipped: GeoBreite \"50,98\" is not a number\n"
            "tarvek-export: tarvek.out:9: record skipped: "
            "GeoGenauigkeit \"hoch\" is not a whole number\n"
            "tarvek-export: tarvek.out:16: record skipped: "
            "it has a GeoBreite but no GeoLaenge line\n");
  const auto features = nlohmann::json::parse(result.out)["features"];
  // Fatal, because the lines below index element 0, which must exist.
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0]["properties"]["name"], "D");
  // A missing accuracy is no defect: the record is exported with a null in its place.
  EXPECT_TRUE(features[0]["properties"]["accuracy"].is_null());
}

TEST(ExportErrors, AKeyNoRecordHoldsIsNamedBesideTheKeysTheRecordsHold) {
  // Geocoded as "tarvek Stra\xE1e Firma": the position is for the key the records hold.
  const std::string dossier =
      "----\r\nFirma: Gr\x81nbau\r\nStra\xE1"
      "e: Markt 1, Weimar\r\nGeoGenauigkeit: 9\r\n"
      "GeoBreite: 50.98\r\nGeoLaenge: 11.33\r\nGeostra\xE1"
      "e: Markt 1, Weimar\r\n----\r\n";
  const std::string held =
      "; the records' keys include Firma, Stra\u00dfe, GeoGenauigkeit, "
      "GeoBreite, GeoLaenge\n";
  const struct {
    std::vector<std::string> arguments;
    std::string missing;  // empty: both keys held
  } cases[] = {
      {{}, "key \"Adresse\" (--column) nor the key \"Name\" (--name)"},
      {{"--column",
        "STRA\xE1"
        "E",
        "--name", "firma"},
       ""},
      {{"--name", "Firma"}, "key \"Adresse\" (--column)"},
      {{"--column", "Anschrift", "--name", ""}, "key \"Anschrift\" (--column)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    TempDir dir;
    dir.writeFile("tarvek.out", dossier);
    const auto result = runExport(dir, c.arguments);
    EXPECT_EQ(result.exitStatus, 0);
    const std::string note = "tarvek-export: tarvek.out: no record holds the " + c.missing +
                             " (keys match without regard to case)" + held;
    EXPECT_EQ(result.err.ends_with(note), !c.missing.empty()) << result.err;
  }
}

}  // namespace
}  // namespace tarvek::exporter::testing
