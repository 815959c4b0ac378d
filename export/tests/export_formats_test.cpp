// The four data formats of tarvek-export on a small dossier, each read back with a real parser:
// the JSON library, an XML parser, and GDAL (what QGIS reads files with).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "export_run.h"

namespace tarvek::exporter::testing {
namespace {

using nlohmann::json;
using testsupport::TempDir;

// GoogleTest builds a new fixture for each test, so each one starts with its own directory and may
// overwrite the dossier there.
class ExportFormats : public ::testing::Test {
 protected:
  // tarvek.out is the name the tool reads when no dossier is given, so the tests below need not
  // pass one.
  void SetUp() override { dir_.writeFile("tarvek.out", smallDossier); }

  /// The output of tarvek-export with `arguments`, which must succeed.
  std::string exported(const std::vector<std::string>& arguments) {
    // With `-o` among the arguments the export goes to that file, and callers then ignore the
    // returned text.
    const auto result = runExport(dir_, arguments);
    // ASSERT_EQ cannot be used in a function that returns a value, so after a failed run the
    // caller still goes on with whatever was printed.
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    return result.out;
  }

  TempDir dir_;
};

TEST_F(ExportFormats, GeoJsonHoldsPointsLongitudeFirstWithEveryKeyAsAProperty) {
  const json collection = json::parse(exported({}));
  EXPECT_EQ(collection["type"], "FeatureCollection");
  const json& features = collection["features"];
  // Four records are in the dossier; the one never geocoded and the one whose address changed are
  // left out without `--all`.
  ASSERT_EQ(features.size(), 2u);

  EXPECT_EQ(features[0]["geometry"],
            json::parse(R"({"type":"Point","coordinates":[11.57598,48.13734]})"));
  // The whole object is compared, so a Geo... key that slipped through as a property would fail
  // here too. The umlaut shows that the CP437 bytes were converted to UTF-8.
  EXPECT_EQ(features[0]["properties"], json({{"name", firstName},
                                             {"address", "Marienplatz 8, 80331 M\u00fcnchen"},
                                             {"accuracy", 9},
                                             {"Kategorie", "Kunde <A&B>"}}));
  // The key written twice counts with its last line, under the name it was first written with.
  EXPECT_EQ(features[1]["properties"]["name"], secondName);
  // JSON can carry the control byte as an escape, so it survives here, whereas KML has to replace
  // it.
  EXPECT_EQ(features[1]["properties"]["Telefon"], "03643\u0007 545400");
  EXPECT_EQ(features[1]["properties"]["Kategorie"], "Verlag");
  // The second record itself writes KATEGORIE first. The spelling kept is the first in the whole
  // dossier, which is "Kategorie" from the first record.
  EXPECT_FALSE(features[1]["properties"].contains("KATEGORIE"));
  EXPECT_FALSE(features[1]["properties"].contains("GeoBreite"));
}

TEST_F(ExportFormats, AllAddsTheRecordsWithoutAPositionToGeoJsonAndCsv) {
  const json features = json::parse(exported({"--all"}))["features"];
  ASSERT_EQ(features.size(), 4u);
  EXPECT_TRUE(features[2]["geometry"].is_null());
  EXPECT_EQ(features[2]["properties"]["name"], "Volkmar H\u00fcnninghaus");
  // A position found for an address the record no longer holds is no position.
  EXPECT_TRUE(features[3]["geometry"].is_null());
  // The record does have a GeoGenauigkeit of 9, but that belongs to the old address and is dropped
  // together with the coordinates.
  EXPECT_TRUE(features[3]["properties"]["accuracy"].is_null());

  const std::string csv = exported({"--format", "csv", "--all"});
  // The line ends on both sides pin the whole row. Five commas follow the address, for the empty
  // latitude, longitude, accuracy, Kategorie and Telefon, so the row keeps all seven columns.
  EXPECT_NE(csv.find("\r\nVolkmar H\u00fcnninghaus,\"Hauptstra\u00dfe 47, 25596 Wacken\",,,,,\r\n"),
            std::string::npos)
      << csv;
}

TEST_F(ExportFormats, CsvQuotesByTheRfcAndWritesCp437WhenAsked) {
  const std::string csv = exported({"--format", "csv"});
  // After the five fixed columns come the dossier's own keys in the order they first appear:
  // Kategorie from the first record, Telefon from the second. The first record has no Telefon and
  // so ends in a comma. Fields with a comma or a double quote are quoted, and 48.137340 loses its
  // trailing zero.
  EXPECT_EQ(csv,
            "name,address,latitude,longitude,accuracy,Kategorie,Telefon\r\n"
            "\"J\u00f6rg \"\"Jo\"\" Wei\u00dfm\u00fcller\",\"Marienplatz 8, 80331 M\u00fcnchen\","
            "48.13734,11.57598,9,Kunde <A&B>,\r\n"
            "</script><b>Gerold</b>,\"Frauenplan 1, 99423 Weimar\",50.9803,11.32903,6,Verlag,"
            "03643\x07 545400\r\n");
  const std::string cp437 = exported({"--format", "csv", "--encoding", "cp437"});
  // These are the very bytes the dossier holds for the name, so the conversion to Unicode and back
  // loses nothing here.
  EXPECT_NE(cp437.find("\"J\x94rg \"\"Jo\"\" Wei\xE1m\x81ller\""), std::string::npos) << cp437;
}

TEST(ExportRecordRules, ReadsTheDossierAsTarvekDoes) {
  TempDir dir;
  // Blanks around lines and values, keys in any letter case, a line without ": ", a separator
  // line with blanks around it, and a last line without its line end.
  dir.writeFile("kunden.out",
                "----\r\n"
                "   Firma: Weber & S\x94hne   \r\n"
                "ANSCHRIFT: Markt 1, 99423 Weimar\r\n"
                "Notiz:ohne Blank\r\n"
                "geoanschrift:  Markt 1, 99423 Weimar \r\n"
                "GEOBREITE:  50.9803\r\n"
                "geolaenge: 11.32903\r\n"
                "   ----   \r\n"
                "Firma: Zweite\r\n"
                "Anschrift: Frauenplan 1, 99423 Weimar\r\n"
                "Geoanschrift: Frauenplan 1, 99423 Weimar\r\n"
                "GeoBreite: 50.9796\r\n"
                "GeoLaenge: 11.3286");
  // The key of the geocoded address follows the address key: with `--column Anschrift` it is
  // Geoanschrift, as Geoadresse goes with Adresse. The dossier spells these keys in several letter
  // cases and must match all the same.
  const auto result = runExport(dir, {"--column", "Anschrift", "--name", "Firma", "kunden.out"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const json features = json::parse(result.out)["features"];
  ASSERT_EQ(features.size(), 2u);
  // "Notiz:ohne Blank" has no blank after its colon and therefore gives no property. The address
  // matches its Geoanschrift only once the blanks around the latter are trimmed.
  EXPECT_EQ(features[0]["properties"], json({{"name", "Weber & S\u00f6hne"},
                                             {"address", "Markt 1, 99423 Weimar"},
                                             {"accuracy", nullptr}}));
  EXPECT_EQ(features[0]["geometry"]["coordinates"], json::parse("[11.32903, 50.9803]"));
  EXPECT_EQ(features[1]["properties"]["name"], "Zweite");
  // The longitude stands on the last line, which has no line end; were that line dropped, the
  // record would have half a position.
  EXPECT_EQ(features[1]["geometry"]["coordinates"], json::parse("[11.3286, 50.9796]"));
}

/// The `<name>` texts under each `element` of an XML document, with a check that it parses.
std::vector<std::string> namesIn(const std::string& xml, const char* element,
                                 pugi::xml_document& document) {
  // The tree is parsed into the caller's document, so the caller can look up further nodes in it
  // once this function has returned.
  const pugi::xml_parse_result parsed = document.load_string(xml.c_str());
  EXPECT_TRUE(parsed) << parsed.description() << " at " << parsed.offset;
  std::vector<std::string> names;
  for (const pugi::xpath_node& node : document.select_nodes(element)) {
    // In pugixml a missing child yields an empty text, so an element without a name shows up as an
    // empty string in the comparison.
    names.push_back(node.node().child("name").text().get());
  }
  return names;
}

TEST_F(ExportFormats, GpxWaypointsCarryNameAndAddressEscaped) {
  pugi::xml_document gpx;
  // This call also fills `gpx`, so it has to come before the lookups below. The second name
  // returns as plain text only if its "<" was escaped; raw, its stray end tag would break the XML.
  EXPECT_EQ(namesIn(exported({"--format", "gpx"}), "/gpx/wpt", gpx),
            (std::vector<std::string>{firstName, secondName}));
  const pugi::xml_node first = gpx.child("gpx").child("wpt");
  EXPECT_STREQ(gpx.child("gpx").attribute("version").value(), "1.1");
  EXPECT_DOUBLE_EQ(first.attribute("lat").as_double(), 48.13734);
  EXPECT_DOUBLE_EQ(first.attribute("lon").as_double(), 11.57598);
  EXPECT_STREQ(first.child("desc").text().get(), "Marienplatz 8, 80331 M\u00fcnchen");
}

TEST_F(ExportFormats, KmlPlacemarksCarryTheKeysAsExtendedDataAndNoControlBytes) {
  pugi::xml_document kml;
  EXPECT_EQ(namesIn(exported({"--format", "kml"}), "/kml/Document/Placemark", kml),
            (std::vector<std::string>{firstName, secondName}));
  // XPath counts from 1, so this is the second record.
  const pugi::xml_node second = kml.select_node("/kml/Document/Placemark[2]").node();
  EXPECT_STREQ(second.child("Point").child("coordinates").text().get(), "11.32903,50.9803");
  EXPECT_STREQ(second.child("styleUrl").text().get(), "#street");
  // Pairs in a vector, not a map, so that the order and any repeated key are compared as well.
  std::vector<std::pair<std::string, std::string>> data;
  for (const pugi::xml_node item : second.child("ExtendedData").children("Data")) {
    data.emplace_back(item.attribute("name").value(), item.child("value").text().get());
  }
  // Here the keys keep the record's own order, Telefon before Kategorie, unlike the CSV columns.
  // XML 1.0 does not allow the byte 0x07 even as a character reference, so U+FFFD stands in for
  // it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"address", "Frauenplan 1, 99423 Weimar"},
      {"accuracy", "6"},
      {"Telefon", "03643\uFFFD 545400"},
      {"Kategorie", "Verlag"}};
  EXPECT_EQ(data, expected);
}

TEST_F(ExportFormats, CsvFieldsThatASpreadsheetWouldRunStartWithAQuoteUnlessAskedNot) {
  dir_.writeFile("tarvek.out",
                 "----\r\nName: =HYPERLINK(\"http://x.example/\",\"A\")\r\nAdresse: @SUM(1)\r\n"
                 "Telefon: +49 30 1\r\nNotiz: -2+3\r\nFax: \t=1\r\nKunde: seit 2001 = gut\r\n"
                 "GeoBreite: -33.5\r\nGeoLaenge: -70.25\r\nGeoadresse: @SUM(1)\r\n----\r\n");
  // An apostrophe is put before a text that starts with =, @, + or -, also where a tab precedes
  // the =. It goes inside the CSV quotes. "seit 2001 = gut" is left alone because its = is not at
  // the start, and so are the coordinates, whose minus sign belongs to a number.
  EXPECT_EQ(exported({"--format", "csv"}),
            "name,address,latitude,longitude,accuracy,Telefon,Notiz,Fax,Kunde\r\n"
            "\"'=HYPERLINK(\"\"http://x.example/\"\",\"\"A\"\")\",'@SUM(1),-33.5,-70.25,,"
            "'+49 30 1,'-2+3,'\t=1,seit 2001 = gut\r\n");
  EXPECT_EQ(exported({"--format", "csv", "--no-formula-guard"}),
            "name,address,latitude,longitude,accuracy,Telefon,Notiz,Fax,Kunde\r\n"
            "\"=HYPERLINK(\"\"http://x.example/\"\",\"\"A\"\")\",@SUM(1),-33.5,-70.25,,"
            "+49 30 1,-2+3,\t=1,seit 2001 = gut\r\n");
}

/// How GDAL opens one output format.
struct GdalCase {
  // Serves both as the value of `--format` and as the extension of the file written.
  const char* format;
  const char* layer;  // the layer that holds the points, where the format has several
  const char* nameField;
  // CSV has no geometry of its own, so GDAL has to be told which columns hold longitude and
  // latitude.
  std::vector<std::string> openOptions;
};

TEST_F(ExportFormats, EveryFormatLoadsInGdalWithItsPointsAndNames) {
  if (!std::filesystem::exists("/usr/bin/ogr2ogr")) {
    GTEST_SKIP() << "GDAL (gdal-bin) is not installed";
  }
  const std::vector<GdalCase> cases = {
      {"geojson", "", "name", {}},
      {"gpx", "waypoints", "name", {}},
      {"kml", "", "Name", {}},
      {"csv",
       "",
       "name",
       {"-oo", "X_POSSIBLE_NAMES=longitude", "-oo", "Y_POSSIBLE_NAMES=latitude"}},
  };
  for (const GdalCase& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string file = std::string("positions.") + c.format;
    exported({"--format", c.format, "-o", file});
    // ogr2ogr takes the destination before the source. /vsistdout/ is GDAL's name for standard
    // output, so the converted GeoJSON can be parsed without another file.
    std::vector<std::string> ogr2ogr = {"/usr/bin/ogr2ogr", "-f", "GeoJSON", "/vsistdout/", file};
    ogr2ogr.insert(ogr2ogr.end(), c.openOptions.begin(), c.openOptions.end());
    // Layer names come after the source. An empty one must not be passed, as it would count as a
    // layer name.
    if (*c.layer != '\0') ogr2ogr.push_back(c.layer);
    const auto read =
        testsupport::runProcess(ogr2ogr, dir_.path().string(), {"PATH=/usr/bin:/bin"});
    ASSERT_EQ(read.exitStatus, 0) << read.err;
    const json features = json::parse(read.out)["features"];
    ASSERT_EQ(features.size(), 2u) << read.out;
    EXPECT_EQ(features[0]["properties"][c.nameField], firstName);
    EXPECT_EQ(features[1]["properties"][c.nameField], secondName);
    // Checks the axis order after GDAL's own reading: swapped latitude and longitude would still
    // load, but in the wrong place.
    EXPECT_EQ(features[1]["geometry"]["coordinates"], json::parse("[11.32903, 50.9803]"));
  }
}

}  // namespace
}  // namespace tarvek::exporter::testing
