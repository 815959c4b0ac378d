// Dossiers in CP437, as Tarvek writes them, and in UTF-8, as an editor writes them: every
// format carries their names and addresses exactly, read back by its own parser and by GDAL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export_run.h"
#include "utf8_text.h"

namespace tarvek::exporter::testing {
namespace {

using nlohmann::json;
using testsupport::TempDir;
using Entries = std::vector<std::pair<std::string, std::string>>;

/// Two positioned records whose names and addresses hold umlauts, in the encoding whose
/// umlauts `u` (ü), `A` (Ä) and `a` (ä) give.
std::string umlautDossier(const std::string& u, const std::string& A, const std::string& a) {
  return "----\r\n"
         "Name: Ottmar B" +
         u +
         "chel\r\n"
         "Adresse: " +
         A +
         "ulestrasse 30, 9490 Vaduz\r\n"
         "GeoGenauigkeit: 9\r\nGeoBreite: 47.1399\r\nGeoLaenge: 9.5219\r\n"
         "Geoadresse: " +
         A +
         "ulestrasse 30, 9490 Vaduz\r\n"
         "----\r\n"
         "Name: G" +
         a + "rtnerei Fl" + u +
         "eli\r\n"
         "Adresse: St" +
         a +
         "dtle 35, 9490 Vaduz\r\n"
         "GeoGenauigkeit: 8\r\nGeoBreite: 47.1391\r\nGeoLaenge: 9.5224\r\n"
         "Geoadresse: St" +
         a +
         "dtle 35, 9490 Vaduz\r\n"
         "----\r\n";
}

const Entries expected = {
    {"Ottmar B\u00fcchel", "\u00c4ulestrasse 30, 9490 Vaduz"},
    {"G\u00e4rtnerei Fl\u00fceli", "St\u00e4dtle 35, 9490 Vaduz"},
};

struct DossierCase {
  const char* what;
  std::string bytes;
};

const std::vector<DossierCase> dossiers = {
    {"CP437", umlautDossier("\x81", "\x8E", "\x84")},
    {"UTF-8", umlautDossier("\xC3\xBC", "\xC3\x84", "\xC3\xA4")},
    {"UTF-8 with a byte-order mark",
     "\xEF\xBB\xBF" + umlautDossier("\xC3\xBC", "\xC3\x84", "\xC3\xA4")},
};

/// The names and addresses of `file` as the format's own parser reads them.
Entries readBack(const std::string& format, const std::string& file) {
  Entries entries;
  if (format == "geojson") {
    const json collection = json::parse(file);
    for (const json& feature : collection["features"]) {
      entries.emplace_back(feature["properties"]["name"], feature["properties"]["address"]);
    }
    return entries;
  }
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(file.c_str()));
  if (format == "gpx") {
    for (const pugi::xpath_node& node : document.select_nodes("/gpx/wpt")) {
      entries.emplace_back(node.node().child_value("name"), node.node().child_value("desc"));
    }
    return entries;
  }
  for (const pugi::xpath_node& node : document.select_nodes("/kml/Document/Placemark")) {
    const pugi::xml_node placemark = node.node();
    const std::string address = placemark.child_value("description");
    EXPECT_EQ(placemark.child_value("address"), address);
    EXPECT_EQ(placemark.select_node("ExtendedData/Data[@name='address']/value").node().text().get(),
              address);
    entries.emplace_back(placemark.child_value("name"), address);
  }
  return entries;
}

/// How GDAL opens one format, and the fields that hold the name and the address.
struct GdalReading {
  std::string format;
  std::vector<std::string> openOptions;  // then the layer, where the format has several
  std::vector<std::pair<const char*, const char*>> fields;
};

/// The names and addresses of `file` as GDAL reads them, by each pair of `reading.fields`.
std::vector<Entries> gdalReadBack(const TempDir& dir, const std::string& file,
                                  const GdalReading& reading) {
  std::vector<std::string> ogr2ogr = {"/usr/bin/ogr2ogr", "-f", "GeoJSON", "/vsistdout/", file};
  ogr2ogr.insert(ogr2ogr.end(), reading.openOptions.begin(), reading.openOptions.end());
  const auto read = testsupport::runProcess(ogr2ogr, dir.path().string(), {"PATH=/usr/bin:/bin"});
  EXPECT_EQ(read.exitStatus, 0) << read.err;
  std::vector<Entries> readings(reading.fields.size());
  const json collection = json::parse(read.out);
  for (const json& feature : collection["features"]) {
    for (std::size_t i = 0; i < reading.fields.size(); ++i) {
      const auto& [name, address] = reading.fields[i];
      readings[i].emplace_back(feature["properties"][name], feature["properties"][address]);
    }
  }
  return readings;
}

TEST(ExportEncoding, EveryFormatCarriesTheNamesAndAddressesOfACp437AndAUtf8Dossier) {
  const bool gdal = std::filesystem::exists("/usr/bin/ogr2ogr");
  const std::vector<GdalReading> readings = {
      {"geojson", {}, {{"name", "address"}}},
      {"gpx", {"waypoints"}, {{"name", "desc"}}},
      // GDAL shows a KML placemark's description, and its ExtendedData as fields of their own.
      {"kml", {}, {{"Name", "description"}, {"Name", "address"}}},
      {"csv",
       {"-oo", "X_POSSIBLE_NAMES=longitude", "-oo", "Y_POSSIBLE_NAMES=latitude"},
       {{"name", "address"}}},
  };
  for (const DossierCase& dossier : dossiers) {
    TempDir dir;
    dir.writeFile("tarvek.out", dossier.bytes);
    for (const GdalReading& reading : readings) {
      SCOPED_TRACE(std::string(dossier.what) + ", " + reading.format);
      const std::string file = "positions." + reading.format;
      const auto result = runExport(dir, {"--format", reading.format, "-o", file});
      ASSERT_EQ(result.exitStatus, 0) << result.err;
      if (reading.format != "csv") {
        EXPECT_EQ(readBack(reading.format, dir.readFile(file)), expected);
      }
      if (!gdal) continue;
      for (const Entries& entries : gdalReadBack(dir, file, reading)) EXPECT_EQ(entries, expected);
    }
  }
  if (!gdal) GTEST_SKIP() << "GDAL (gdal-bin) is not installed; read back by the parsers only";
}

TEST(ExportEncoding, AnInputEncodingGivenOverridesWhatTheBytesSuggest) {
  TempDir dir;
  dir.writeFile("tarvek.out", umlautDossier("\xC3\xBC", "\xC3\x84", "\xC3\xA4"));
  const auto asCp437 = runExport(dir, {"--input-encoding", "cp437"});
  ASSERT_EQ(asCp437.exitStatus, 0) << asCp437.err;
  // Each byte of "ü" in UTF-8 read as a CP437 character of its own.
  EXPECT_EQ(json::parse(asCp437.out)["features"][0]["properties"]["name"],
            "Ottmar B\u251c\u255dchel");

  // CP437 bytes forced through as UTF-8 would lose every umlaut: refused, the line named.
  dir.writeFile("tarvek.out", umlautDossier("\x81", "\x8E", "\x84"));
  const auto asUtf8 =
      runExport(dir, {"--input-encoding", "utf-8", "--format", "kml", "-o", "p.kml"});
  EXPECT_EQ(asUtf8.exitStatus, 1);
  EXPECT_EQ(asUtf8.err,
            "tarvek-export: tarvek.out:2: the line is not UTF-8, as --input-encoding utf-8 would "
            "have it; nothing written (without the option the dossier is read as CP437)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.kml"));

  // A UTF-8 dossier has no CP437 form to be written in.
  dir.writeFile("tarvek.out", umlautDossier("\xC3\xBC", "\xC3\x84", "\xC3\xA4"));
  const auto toCp437 = runExport(dir, {"--format", "csv", "--encoding", "cp437"});
  EXPECT_EQ(toCp437.exitStatus, 1);
  EXPECT_EQ(toCp437.err,
            "tarvek-export: tarvek.out: the dossier is UTF-8; --encoding cp437 writes the text of "
            "a CP437 dossier only (--input-encoding cp437 reads it as CP437)\n");
}

TEST(ExportEncoding, AFileNameThatIsNoUtf8TitlesTheKmlAndTheMapInValidUtf8) {
  TempDir dir;
  const std::string name =
      "B\x81"
      "cher.out";  // CP437 "ü", as an old archive names it
  dir.writeFile(name, smallDossier);
  for (const char* format : {"kml", "html"}) {
    SCOPED_TRACE(format);
    const auto result = runExport(dir, {"--format", format, name});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(judgeUtf8(result.out), Utf8Verdict::notUtf8);
    EXPECT_NE(result.out.find("B\uFFFDcher.out"), std::string::npos);
  }
}

TEST(ExportEncoding, Utf8IsJudgedByWholeSequences) {
  const std::vector<std::pair<std::string, Utf8Verdict>> cases = {
      {"Vaduz", Utf8Verdict::asciiOnly},
      {"St\xC3\xA4"
       "dtle",
       Utf8Verdict::utf8},
      {"\xF0\x9F\x8F\xA0", Utf8Verdict::utf8},  // four bytes
      {"St\x84"
       "dtle",
       Utf8Verdict::notUtf8},                  // CP437 "ä"
      {"\xC3", Utf8Verdict::notUtf8},          // cut short
      {"\xC0\xAF", Utf8Verdict::notUtf8},      // overlong "/"
      {"\xED\xA0\x80", Utf8Verdict::notUtf8},  // a surrogate
      {"\xC3\xA4\xFF", Utf8Verdict::notUtf8},  // valid, then not
  };
  for (const auto& [bytes, verdict] : cases) {
    EXPECT_EQ(judgeUtf8(bytes), verdict) << bytes;
    EXPECT_NE(judgeUtf8(validUtf8(bytes)), Utf8Verdict::notUtf8) << bytes;
  }
  EXPECT_EQ(validUtf8("a\xC3\xA4\x84z"), "a\u00e4\uFFFDz");
}

}  // namespace
}  // namespace tarvek::exporter::testing
