// "pelsund index" and the protocol call over the index it builds, on small hand-written
// extracts and on the bundled Liechtenstein extract.
#include <bzlib.h>
#include <lz4.h>
#include <lzma.h>
#include <poll.h>
#include <pty.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <zlib.h>
#include <zstd.h>

#include <osmium/io/pbf_input.hpp>
#include <osmium/io/xml_output.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/pbf_writer.hpp>

#include <set>
#include <sstream>

#include "index/address_numbers.h"
#include "index/geo.h"
#include "sources/osm_index_source.h"
#include "support/program_runner.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;

const std::string fixtures = PELSUND_FIXTURES;
const std::string villages = fixtures + "/two_villages.osm";
const std::string liechtenstein = std::string(PELSUND_EXAMPLES) + "/liechtenstein.osm.pbf";

std::int64_t countRows(const fs::path& index, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(index.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  const std::int64_t count =
      sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

class OsmIndexProgram : public PelsundProgram {
 protected:
  std::string index() const { return (dir_ / "addresses.db").string(); }
  std::vector<std::string> environment() const { return {"PELSUND_INDEX=" + index()}; }

  void build(const std::vector<std::string>& extracts) {
    std::vector<std::string> arguments{"index", "--output", index()};
    arguments.insert(arguments.end(), extracts.begin(), extracts.end());
    const Outcome outcome = run(arguments);
    ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
    ASSERT_EQ(outcome.errors, "");
  }
};

TEST_F(OsmIndexProgram, AnswersAtTheLevelThatIsCertain) {
  build({villages});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      // An address node, a building way and a multipolygon (at their centroids), an
      // interpolated number.
      {"Hauptstraße 1, 9490 Adorf", "200,8,47.001000,9.001000\r\n"},
      {"Hauptstr. 3, Adorf", "200,8,47.002000,9.002000\r\n"},
      {"Hauptstrasse 5, Adorf", "200,8,47.006000,9.006000\r\n"},
      {"Ringweg 6, Adorf", "200,7,47.000000,9.014000\r\n"},
      // Odd: not interpolated, but placed at the nearest known number.
      {"Ringweg 7, Adorf", "200,6,47.000000,9.018000\r\n"},
      // A number inside the building, and one next to it.
      {"Hauptstrasse 3/1, Adorf", "200,8,47.002000,9.002000\r\n"},
      {"Hauptstrasse 3a, Adorf", "200,7,47.002000,9.002000\r\n"},
      // A street without house numbers.
      {"Feldweg 12, Adorf", "200,6,47.003000,9.004000\r\n"},
      // The same street in two villages: only the village decides, here by a postcode
      // prefix, or by the nearest place for an address without addr:city.
      {"Hauptstrasse 1", "602,0,0,0\r\n"},
      {"FL-9491 Bedorf, Hauptstrasse 1", "200,8,47.101000,9.001000\r\n"},
      {"Birkenweg 5 Bedorf", "200,8,47.100500,9.000500\r\n"},
      // The town outranks a postcode of another town, and one that no row of the street has.
      {"Hauptstrasse 1, 9490 Bedorf", "200,8,47.101000,9.001000\r\n"},
      {"Hauptstrasse 1, 9499 Bedorf", "200,8,47.101000,9.001000\r\n"},
      {"Hauptstrasse, 9491 Bedorf", "200,6,47.101000,9.001000\r\n"},
      // A town one edit from one of the street's towns, and one edit from two of them.
      {"Hauptstrasse 1, Adorff", "200,8,47.001000,9.001000\r\n"},
      {"Hauptstrasse 1, Bdorf", "602,0,0,0\r\n"},
      // A typo that fits one street of the town, and one that fits two.
      {"Haupstrasse 3, 9490 Adorf", "200,8,47.002000,9.002000\r\n"},
      {"Cachweg 1, Adorf", "200,4,47.000000,9.000000\r\n"},
      // A postcode alone.
      {"9491", "200,5,47.101000,9.001000\r\n"},
      {"9492", "200,5,47.050000,9.050000\r\n"},  // a postcode boundary
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({c.address, "/q"}, environment());
    EXPECT_EQ(outcome.answer, c.answer) << c.address;
    EXPECT_EQ(outcome.errors, "") << c.address;
  }
}

// What the index knows beyond an object's own tags: the areas it lies in, the street it lies
// on, the hamlet it belongs to; and objects found by their names.
TEST_F(OsmIndexProgram, FindsAddressesByWhatLiesAroundThem) {
  build({fixtures + "/boundaries.osm"});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      // The municipality and postcode from the boundaries, not from tags.
      {"Kirchweg 3, Berg", "200,8,47.010000,9.010000\r\n"},
      {"Kirchweg 3, 9497 Berg", "200,8,47.010000,9.010000\r\n"},
      {"Kirchweg 3, 9497", "200,8,47.010000,9.010000\r\n"},
      // The country from the country's boundary: another country's code finds nothing.
      {"Kirchweg 3, FL-9497 Berg", "200,8,47.010000,9.010000\r\n"},
      {"Kirchweg 3, CH-9497 Berg", "200,5,47.050000,9.050000\r\n"},
      // Numbers without a street: the nearest street's, or their associatedStreet relation's.
      {"Grosssteg 1023, Berg", "200,7,47.050300,9.027000\r\n"},
      {"Grosssteg 12, Berg", "200,8,47.050200,9.038000\r\n"},
      {"Dorfstrasse 7, Berg", "200,8,47.050400,9.039000\r\n"},
      {"Grosssteg 7, Berg", "200,6,47.050200,9.038000\r\n"},  // at its nearest number, 12
      // Between two streets about as near: neither.
      {"Quergasse 5, Berg", "200,6,47.061000,9.045000\r\n"},
      {"Hinterweg 5, Berg", "200,6,47.061000,9.046000\r\n"},
      // A hamlet's house: by the hamlet as the street, and as the town.
      {"Silum 6, 9497 Berg", "200,8,47.080000,9.081000\r\n"},
      {"6 Silum, Liechtenstein", "200,8,47.080000,9.081000\r\n"},
      {"Silum 6, 9497 Silum", "200,8,47.080000,9.081000\r\n"},
      // Named objects: one of its name; one of two far apart, by its town; a name that is a
      // street in one town and a restaurant in another, certain only by the town.
      {"Apotheke am Dorfplatz, 9497 Berg", "200,8,47.052200,9.030000\r\n"},
      {"Volksbank, Berg", "200,8,47.090000,9.010000\r\n"},
      {"Volksbank, Talheim", "200,4,47.050000,8.980000\r\n"},
      {"Rosengarten, Berg", "200,8,47.030000,9.050000\r\n"},
      {"Rosengarten, Talheim", "200,4,47.050000,8.980000\r\n"},
      {"Rosengarten 3, Talheim", "200,4,47.050000,8.980000\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({c.address, "/q"}, environment());
    EXPECT_EQ(outcome.answer, c.answer) << c.address;
    EXPECT_EQ(outcome.errors, "") << c.address;
  }
}

TEST_F(OsmIndexProgram, PlacesTheFormsOfAddressBooks) {
  build({fixtures + "/address_forms.osm"});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      // The house number before the street.
      {"375 Landstrasse, 9495 Triesen", "200,8,47.100000,9.530000\r\n"},
      {"19 Am schrägen Weg, Vaduz, 9490", "200,8,47.142000,9.518000\r\n"},
      {"201 Greencrest Ln, Prattville, AL 36067", "200,8,32.460000,-86.460000\r\n"},
      {"201 Greencrest Ln Prattville AL 36067", "200,8,32.460000,-86.460000\r\n"},
      // US street types and directions, short in the query or in the data.
      {"Greencrest Ln 201, Prattville", "200,8,32.460000,-86.460000\r\n"},
      {"697 Upper Kingston Road", "200,8,32.470000,-86.470000\r\n"},
      {"100 N Main St, Prattville, AL 36067", "200,8,32.465000,-86.465000\r\n"},
      // ZIP+4 and state codes, country names, prefixes on the postcode.
      {"36067-1111, us", "200,5,32.465000,-86.465000\r\n"},
      {"AL 36067-1234", "200,5,32.465000,-86.465000\r\n"},
      {"Städtle 36, 9490 Vaduz, Principality of Liechtenstein", "200,8,47.139000,9.522000\r\n"},
      {"Landstrasse 375, 9495 Triesen, Principauté de Liechtenstein",
       "200,8,47.100000,9.530000\r\n"},
      {"Marktgasse 1, 6800 Feldkirch, Austria", "200,8,47.238000,9.598000\r\n"},
      {"AT-6800 Feldkirch", "200,5,47.238000,9.598000\r\n"},
      {"Marktgasse 1, A 6800 Feldkirch", "200,8,47.238000,9.598000\r\n"},
      {"Städtle 36, LI-9490 Vaduz", "200,8,47.139000,9.522000\r\n"},
      // Glued and shortened words.
      {"Städtle36, 9490Vaduz", "200,8,47.139000,9.522000\r\n"},
      {"Aeulestr.30, Vaduz", "200,8,47.137000,9.521000\r\n"},
      {"St. Markusgasse 5, 9490 Vaduz", "200,8,47.138000,9.524000\r\n"},
      {"St Markusgasse 5, Vaduz", "200,8,47.138000,9.524000\r\n"},
      {"Postpl. 2, Vaduz", "200,8,47.140000,9.525000\r\n"},
      {"Bahng. 4, Vaduz", "200,8,47.141000,9.526000\r\n"},
      {"Hl. Kreuz 8, Vaduz", "200,8,47.143000,9.527000\r\n"},
      // A wrong postcode with the right town, also in quotes: the house of the town, not the
      // one of the postcode's town 11 km off.
      {"Städtle 36, Vaduz, 9491", "200,8,47.139000,9.522000\r\n"},
      {"\"Städtle 36\", \"Vaduz\", \"9491\"", "200,8,47.139000,9.522000\r\n"},
      {"Städtle 36, 9491", "200,8,47.240000,9.530000\r\n"},
      // Typos: a mistyped umlaut is one, a long name takes two, but only where one street fits.
      {"Mihleweg 3, 9490 Vaduz", "200,8,47.144000,9.528000\r\n"},
      {"Mueleweg 3, Vaduz", "200,8,47.144000,9.528000\r\n"},
      {"Schanerstrase 12, Vaduz", "200,8,47.145000,9.529000\r\n"},
      {"Schaanerstrase 12", "602,0,0,0\r\n"},  // no town to narrow the search
      {"Meierhofstrase 4, Triesen", "200,8,47.108000,9.528000\r\n"},  // one edit before two
      {"Mierhofstrasse 4, Triesen", "200,4,47.107000,9.527000\r\n"},  // one from either
      {"Landstrasse 375, Trisen", "200,8,47.100000,9.530000\r\n"},
      {"Städtle 36, Vadus", "200,8,47.139000,9.522000\r\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({c.address, "/q"}, environment());
    EXPECT_EQ(outcome.answer, c.answer) << c.address;
    EXPECT_EQ(outcome.errors, "") << c.address;
  }
}

TEST_F(OsmIndexProgram, PlacesAMissingNumberFromItsNeighboursOrNotAtAll) {
  build({fixtures + "/street_numbers.osm"});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      // Between the neighbours of the same parity, else of any where the street mixes them.
      {"Landstrasse 7, 9490 Vaduz", "200,7,47.130400,9.520000\r\n"},
      {"Landstrasse 6, 9490 Vaduz", "200,7,47.130200,9.520000\r\n"},
      {"Kirchweg 3, Vaduz", "200,7,47.150200,9.530000\r\n"},
      // Neighbours far apart: the nearest known number, on the street.
      {"Landstrasse 50, 9490 Vaduz", "200,6,47.130800,9.520000\r\n"},
      {"Landstrasse 98, Vaduz", "200,6,47.140000,9.520000\r\n"},
      {"Landstrasse, Vaduz", "200,6,47.135000,9.520000\r\n"},
      // Two streets of one name 2.8 km apart: a number known on one of them, else the town.
      {"Dorfstrasse 3, Vaduz", "200,8,47.150200,9.500000\r\n"},
      {"Dorfstrasse 21, Vaduz", "200,4,47.141000,9.521500\r\n"},
      {"Dorfstrasse, Vaduz", "200,4,47.141000,9.521500\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
}

// Real addresses of Bindlach, Heinersreuth, Lauf, Rückersdorf, Krems and Prattville as their
// extracts tag them: no answer is in a town that was not asked for, numbers and names are found
// as tagged or near it.
TEST_F(OsmIndexProgram, NeverAnswersInATownNotAskedFor) {
  build({fixtures + "/real_towns.osm"});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      // A street of three towns, and nothing that picks one.
      {"Hauptstraße 5", "602,0,0,0\r\n"},
      {"Hauptstraße 5, Zzz", "602,0,0,0\r\n"},
      {"Hauptstraße 5, 95463 Bindlach", "200,8,50.006513,11.593234\r\n"},
      {"Hauptstraße 5, 95500 Bindlach", "200,8,50.006513,11.593234\r\n"},
      // A town that does not exist: its postcode, if that exists, else nothing; not the hamlet
      // that shares the street's name, nor the suburb of another town.
      {"Hauptstraße 5, 95463 Zzz", "200,5,50.005785,11.590820\r\n"},
      {"Heinersgrund 12, 77203 Salbeiingen", "602,0,0,0\r\n"},
      {"Heinersgrund 12, 95463 Bindlach", "200,8,50.005704,11.580381\r\n"},
      {"Strengenberg 29, 49869 Mispelhofen", "602,0,0,0\r\n"},
      {"Strengenberg 29, Mispelhofen", "602,0,0,0\r\n"},
      // Nos. 8 to 12 of one street, each mapped twice 428 m apart: the postcode both share.
      {"Hardtstraße 10, 91207 Lauf a.d.Pegnitz", "200,5,49.513445,11.276386\r\n"},
      {"Hardtstraße 10a, 91207 Lauf a.d.Pegnitz", "200,5,49.513445,11.276386\r\n"},
      {"Hardtstraße 12, Lauf a.d.Pegnitz", "200,4,49.513860,11.282470\r\n"},  // the world's town
      // A town misspelt, found by its deletion variants.
      {"Peuntstraße 3, Bindlahc", "200,8,50.005375,11.595408\r\n"},
      {"Peuntstraße 3, Rückersdorff", "602,0,0,0\r\n"},  // a town, but not the street's
      // A misspelt town with its postcode; a postcode of another town confirms none.
      {"Peuntstraße 3, 95463 Bindlahc", "200,8,50.005375,11.595408\r\n"},
      {"Peuntstraße 3, 91207 Bindlahc", "602,0,0,0\r\n"},
      // Two typos in a long street name, one of them in its first third.
      {"Pentstraßa 3, 95463 Bindlach", "200,8,50.005375,11.595408\r\n"},
      {"Eddmund-Hofbauer-Straaße 8, 3500 Krems", "200,8,48.408223,15.601292\r\n"},
      // A road of two ways that meet, 5 km long: one street, at the number nearest the one
      // asked, else at its middle; not at the hamlet that shares its name.
      {"697 Upper Kingston Road", "200,6,32.471719,-86.477739\r\n"},
      {"Upper Kingston Road, Prattville", "200,6,32.477974,-86.476963\r\n"},
      // A ZIP+4 code is its five-digit postcode, answered where its addresses lie.
      {"36067-1111, us", "200,5,32.471719,-86.477739\r\n"},
      // Numbers as tagged, and forms of them.
      {"Ottogasse 10a-d, 91207 Lauf a.d.Pegnitz", "200,8,49.507577,11.283760\r\n"},
      {"Ottogasse 10 a-d, 91207 Lauf a.d.Pegnitz", "200,8,49.507577,11.283760\r\n"},
      {"Hohensteinstraße 36 a-b, 3500 Krems", "200,8,48.411028,15.610395\r\n"},
      {"Bierweg 2-6, 90607 Rückersdorf", "200,8,49.502851,11.254001\r\n"},
      // A number within a tagged range, letters within tagged letters.
      {"Ottogasse 10a/b, 91207 Lauf a.d.Pegnitz", "200,8,49.507577,11.283760\r\n"},
      {"Bierweg 4, 90607 Rückersdorf", "200,8,49.502851,11.254001\r\n"},
      {"Hohensteinstraße 36b, 3500 Krems", "200,8,48.411028,15.610395\r\n"},
      {"Ottogasse 10c, 91207 Lauf a.d.Pegnitz", "200,8,49.507577,11.283760\r\n"},
      // The town as its houses are tagged, or written out as its name is.
      {"Ottogasse 10c, Lauf an der Pegnitz", "200,8,49.507577,11.283760\r\n"},
      {"Ottogasse 10c, 91207 Lauf an der Pegnitz", "200,8,49.507577,11.283760\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
}

// A postcode recorded under another writing of the town still answers for the town its
// houses lie in, and only for it.
TEST_F(OsmIndexProgram, KeepsThePostcodeOfATownItsHousesNameOtherwise) {
  build({fixtures + "/postcode_towns.osm"});
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      {"91207 Lauf an der Pegnitz", "200,5,49.517732,11.271148\r\n"},
      {"90607 Lauf an der Pegnitz", "200,4,49.511813,11.281338\r\n"},  // Rückersdorf's
      {"9490 Josef Rheinberger Strasse", "200,5,47.143840,9.520882\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
}

TEST_F(OsmIndexProgram, LookupShowsTheSourceAndWhatMatched) {
  build({villages});
  const Outcome outcome = run({"lookup", "Hauptstrasse", "3,", "Adorf"}, environment());
  EXPECT_EQ(outcome.exitStatus, 0);
  EXPECT_EQ(outcome.answer, "(none)");
  for (const char* line :
       {"answer:   200,8,47.002000,9.002000 (address)\n", "source:   osm-index\n",
        "osm:      way 100\n", "street:   Hauptstraße\n", "number:   3\n", "postcode: 9490\n",
        "town:     Adorf\n"}) {
    EXPECT_NE(outcome.output.find(line), std::string::npos) << outcome.output;
  }
  EXPECT_EQ(run({"lookup", "Nirgendweg", "1,", "Nirgendwo"}, environment()).exitStatus, 1);
}

TEST_F(OsmIndexProgram, KeepsOtherExtractsAndReplacesOneIndexedAgain) {
  build({villages, fixtures + "/one_more_town.osm"});
  const std::int64_t rows = countRows(index(), "SELECT count(*) FROM addresses");
  build({villages});
  EXPECT_EQ(countRows(index(), "SELECT count(*) FROM addresses"), rows);
  EXPECT_EQ(countRows(index(), "SELECT count(*) FROM extracts"), 2);
  EXPECT_EQ(run({"Lindenweg 7, Cedorf", "/q"}, environment()).answer,
            "200,8,48.001000,10.001000\r\n");
  EXPECT_EQ(run({"Hauptstrasse 1, Adorf", "/q"}, environment()).answer,
            "200,8,47.001000,9.001000\r\n");
}

TEST_F(OsmIndexProgram, BuildsAndFindsTheIndexInTheDataDirectoryByDefault) {
  const std::string data = "XDG_DATA_HOME=" + (dir_ / "data").string();
  ASSERT_EQ(run({"index", villages}, {data}).exitStatus, 0);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "data/pelsund/addresses.db"));
  EXPECT_EQ(run({"Hauptstrasse 1, Adorf", "/q"}, {data}).answer, "200,8,47.001000,9.001000\r\n");
}

TEST_F(OsmIndexProgram, BuildsIdsNearTheirLimitInLittleMemory) {
  const Outcome outcome = run({"index", "--output", index(), fixtures + "/huge_ids.osm"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  // The builder, its libraries and SQLite's page cache; not a set sized by the largest id.
  EXPECT_LT(outcome.peakKib, 200 * 1024);
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      {"Hauptstrasse 3, 9490 Adorf", "200,8,47.002000,9.002000\r\n"},   // the building's nodes
      {"Hauptstrasse 15, 9490 Adorf", "200,7,47.003000,9.002600\r\n"},  // between the ends
      {"Hauptstrasse, 9490 Adorf", "200,6,47.003000,9.002034\r\n"},     // halfway along
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A register of 1.5 million rows on one street, each with a number of its own: the street is
// written in slices, and the numbers are carried with the rows, so that the build's memory does
// not grow with either (they took about 350 and 260 MB before), and each number is found.
TEST_F(OsmIndexProgram, BuildsAStreetOfMillionsOfRowsInItsBudget) {
  std::string rows = "LON,LAT,NUMBER,STREET,POSTCODE,CITY\n";
  char row[96];
  for (int i = 0; i < 1500000; ++i) {
    std::snprintf(row, sizeof row, "%.7f,%.7f,%d,Hauptstrasse,9490,Adorf\n", 9 + i % 1000 * 1e-5,
                  47 + i / 1000 * 1e-5, i + 1);
    rows += row;
  }
  writeFile("street.csv", rows);
  rows = {};
  const Outcome outcome = run({"index", "--memory", "64M", "--output", index(), "street.csv"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_LT(outcome.peakKib, 200 * 1024);
  EXPECT_GT(countRows(index(), "SELECT count(*) FROM addresses"), 1);
  // Every row is held, over several address rows.
  EXPECT_EQ(countRows(index(),
                      "SELECT sum(length(numbers) - length(replace(numbers, char(10), "
                      "''))) FROM addresses"),
            1500000);
  EXPECT_EQ(run({"Hauptstrasse 12345, 9490 Adorf", "/q"}, environment()).answer,
            "200,8,47.000120,9.003440\r\n");
}
#endif

// On a terminal the build shows its passes; redirected, it shows nothing (see `build`).
TEST_F(OsmIndexProgram, ShowsProgressOnATerminal) {
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl(PELSUND_BINARY, PELSUND_BINARY, "index", "--output", index().c_str(), villages.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (int polls = 0; polls < 100; ++polls) {  // at most ten seconds
    pollfd ready{terminal, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(shown.find("pelsund: index: two_villages.osm: pass 3/3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("pelsund: indexed 1 extract"), std::string::npos) << shown;
}

TEST_F(OsmIndexProgram, BadInputLeavesTheOldIndexAsItWas) {
  build({villages});
  const std::string before = contents(index());
  const std::string half = contents(liechtenstein).substr(0, 300000);
  writeFile("truncated.osm.pbf", half);
  writeFile("garbage.osm.pbf", std::string(4096, '\x5a'));
  fs::create_directory(dir_ / "directory.osm");
  const struct {
    const char* extract;
    const char* reason;
  } cases[] = {
      {"truncated.osm.pbf", "cannot read"}, {"garbage.osm.pbf", "cannot read"},
      {"directory.osm", "cannot read"},     {"missing.osm", "cannot read"},
      {"extract.txt", "cannot read"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run({"index", "--output", index(), (dir_ / c.extract).string()});
    EXPECT_EQ(outcome.exitStatus, 1) << c.extract;
    EXPECT_EQ(outcome.errors.rfind("pelsund: index: ", 0), 0u) << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    EXPECT_EQ(contents(index()), before) << c.extract;
  }
  EXPECT_EQ(fs::directory_iterator(dir_) == fs::directory_iterator(), false);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos);
  }
}

// One object that the XML reader cannot take is left out with a line, and the rest is built;
// a node at exactly 0,0 is no address.
TEST_F(OsmIndexProgram, LeavesOutAnObjectThatCannotBeReadAndBuildsTheRest) {
  const std::string node = R"(<node id="%d" lat="%s" lon="%s"><tag k="addr:housenumber" v="%d"/>)"
                           R"(<tag k="addr:street" v="Kirchweg"/><tag k="addr:city" v="Adorf"/>)"
                           "%s</node>\n";
  const auto object = [&](int id, const char* lat, const char* lon, const std::string& more) {
    char text[4096];
    std::snprintf(text, sizeof text, node.c_str(), id, lat, lon, id, more.c_str());
    return std::string(text);
  };
  writeFile(
      "bad.osm",
      "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n" +
          object(1, "-1e10", "9.5", "") + object(2, "47.001", "9.001", "") +
          object(3, "47.002", "9.002", "<tag k=\"note\" v=\"" + std::string(2000, 'x') + "\"/>") +
          object(4, "0", "0.0", "") + object(5, "47.005", "9.005", "") + "</osm>\n");
  const Outcome outcome = run({"index", "--output", index(), "bad.osm"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors,
            "pelsund: index: bad.osm:3: node 1: a coordinate off the earth; object skipped\n"
            "pelsund: index: bad.osm:5: node 3: a tag longer than 1024 bytes; object skipped\n");
  EXPECT_NE(outcome.output.find("2 addresses, 0 interpolations"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find(", 2 objects skipped in "), std::string::npos) << outcome.output;
  EXPECT_EQ(run({"Kirchweg 5, Adorf", "/q"}, environment()).answer, "200,8,47.005000,9.005000\r\n");
  EXPECT_NE(run({"Kirchweg 4, Adorf", "/q"}, environment()).answer.rfind("200,8,", 0), 0u);
}

// An XML extract reads the same plain, gzip-compressed, and bzip2-compressed in several
// streams, as parallel compressors write them.
TEST_F(OsmIndexProgram, ReadsAnXmlExtractHoweverItIsCompressed) {
  const std::string xml = contents(villages);
  gzFile gz = gzopen((dir_ / "villages.osm.gz").c_str(), "wb");
  gzwrite(gz, xml.data(), static_cast<unsigned>(xml.size()));
  gzclose(gz);
  std::string streams;
  for (const std::string& half : {xml.substr(0, xml.size() / 2), xml.substr(xml.size() / 2)}) {
    std::string packed(half.size() + 1024, '\0');
    auto size = static_cast<unsigned>(packed.size());
    ASSERT_EQ(BZ2_bzBuffToBuffCompress(packed.data(), &size, const_cast<char*>(half.data()),
                                       static_cast<unsigned>(half.size()), 9, 0, 0),
              BZ_OK);
    streams += packed.substr(0, size);
  }
  writeFile("villages.osm.bz2", streams);
  std::string counts;
  for (const std::string& extract :
       {villages, (dir_ / "villages.osm.gz").string(), (dir_ / "villages.osm.bz2").string()}) {
    fs::remove(index());
    const Outcome outcome = run({"index", "--output", index(), extract});
    ASSERT_EQ(outcome.exitStatus, 0) << extract << ": " << outcome.errors;
    const std::string shown = outcome.output.substr(0, outcome.output.find(" in "));
    const std::string count = shown.substr(shown.find(": ") + 2);
    if (counts.empty()) counts = count;
    EXPECT_EQ(count, counts) << extract;
  }
}

// A PBF written by hand, since libosmium writes neither an over-long string nor a coordinate
// off the earth: a header blob and one raw block of `groups` over `strings`.
std::string pbfOf(const std::vector<std::string>& strings, const std::vector<std::string>& groups) {
  const auto framed = [](const std::string& type, const std::string& data) {
    std::string blob;
    protozero::pbf_writer(blob).add_bytes(1, data);
    std::string header;
    protozero::pbf_writer headerOut(header);
    headerOut.add_string(1, type);
    headerOut.add_int32(3, static_cast<std::int32_t>(blob.size()));
    std::string frame;
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>(header.size() >> shift);
    return frame + header + blob;
  };
  std::string osmHeader;
  protozero::pbf_writer headerBlock(osmHeader);
  headerBlock.add_string(4, "OsmSchema-V0.6");
  headerBlock.add_string(4, "DenseNodes");
  std::string block, table;
  protozero::pbf_writer tableOut(table);
  for (const std::string& text : strings) tableOut.add_string(1, text);
  protozero::pbf_writer blockOut(block);
  blockOut.add_message(1, table);
  for (const std::string& group : groups) blockOut.add_message(2, group);
  return framed("OSMHeader", osmHeader) + framed("OSMData", block);
}

// An object of a PBF that the reader would refuse its block for or place wrongly is left out
// with a line, and the rest is built; plain and dense nodes, ways and relations alike.
TEST_F(OsmIndexProgram, LeavesOutAPbfObjectThatCannotBeReadAndBuildsTheRest) {
  // 1 "", 1 addr:housenumber, 2 addr:street, 3 Kirchweg, 4 addr:city, 5 Adorf, 6 note, 7 long,
  // 8.. the house numbers 1 to 9.
  std::vector<std::string> strings = {"",         "addr:housenumber",    "addr:street",
                                      "Kirchweg", "addr:city",           "Adorf",
                                      "note",     std::string(2000, 'x')};
  for (int number = 1; number <= 9; ++number) strings.push_back(std::to_string(number));
  const auto address = [](int number) {
    return std::vector<std::int32_t>{1, 7 + number, 2, 3, 4, 5};
  };
  // Dense nodes 1 to 5 at 47.00n, 9.00n; node 1 at -1e10 degrees, 3 with a long note, 4 at 0,0.
  std::vector<std::int64_t> ids, lats, lons;
  std::vector<std::int32_t> keysValues;
  std::int64_t lastLat = 0, lastLon = 0;
  for (int id = 1; id <= 5; ++id) {
    const std::int64_t lat = id == 1   ? -100'000'000'000'000'000
                             : id == 4 ? 0
                                       : 470'000'000 + id * 10'000;
    const std::int64_t lon = id == 4 ? 0 : 90'000'000 + id * 10'000;
    ids.push_back(1);  // each id one past the one before
    lats.push_back(lat - lastLat);
    lons.push_back(lon - lastLon);
    lastLat = lat;
    lastLon = lon;
    for (const std::int32_t index : address(id)) keysValues.push_back(index);
    if (id == 3) keysValues.insert(keysValues.end(), {6, 7});
    keysValues.push_back(0);
  }
  std::string dense, denseGroup;
  protozero::pbf_writer denseOut(dense);
  denseOut.add_packed_sint64(1, ids.begin(), ids.end());
  denseOut.add_packed_sint64(8, lats.begin(), lats.end());
  denseOut.add_packed_sint64(9, lons.begin(), lons.end());
  denseOut.add_packed_int32(10, keysValues.begin(), keysValues.end());
  protozero::pbf_writer(denseGroup).add_message(2, dense);
  // Node 6 at 47.0006n, -1e10 degrees east; node 7 at 47.0007n, 9.0007e.
  std::string nodes;
  protozero::pbf_writer nodesOut(nodes);
  for (const int id : {6, 7}) {
    std::string node;
    protozero::pbf_writer nodeOut(node);
    nodeOut.add_sint64(1, id);
    const std::vector<std::uint32_t> keys = {1, 2, 4},
                                     values = {static_cast<std::uint32_t>(7 + id), 3, 5};
    nodeOut.add_packed_uint32(2, keys.begin(), keys.end());
    nodeOut.add_packed_uint32(3, values.begin(), values.end());
    nodeOut.add_sint64(8, 470'000'000 + id * 10'000);
    nodeOut.add_sint64(9, id == 6 ? -100'000'000'000'000'000 : 90'000'000 + id * 10'000);
    nodesOut.add_message(1, node);
  }
  // Way 8, house 8 over nodes 2, 5 and 7, with a long note; relation 9, house 9 with way 8 as
  // a member whose role is long.
  std::string objects, way, relation;
  protozero::pbf_writer wayOut(way);
  wayOut.add_int64(1, 8);
  const std::vector<std::uint32_t> wayKeys = {1, 2, 4, 6}, wayValues = {15, 3, 5, 7};
  wayOut.add_packed_uint32(2, wayKeys.begin(), wayKeys.end());
  wayOut.add_packed_uint32(3, wayValues.begin(), wayValues.end());
  const std::vector<std::int64_t> refs = {2, 3, 2};
  wayOut.add_packed_sint64(8, refs.begin(), refs.end());
  protozero::pbf_writer relationOut(relation);
  relationOut.add_int64(1, 9);
  const std::vector<std::uint32_t> relationKeys = {1, 2, 4}, relationValues = {16, 3, 5};
  relationOut.add_packed_uint32(2, relationKeys.begin(), relationKeys.end());
  relationOut.add_packed_uint32(3, relationValues.begin(), relationValues.end());
  const std::vector<std::int32_t> roles = {7}, types = {1};
  const std::vector<std::int64_t> members = {8};
  relationOut.add_packed_int32(8, roles.begin(), roles.end());
  relationOut.add_packed_sint64(9, members.begin(), members.end());
  relationOut.add_packed_int32(10, types.begin(), types.end());
  protozero::pbf_writer objectsOut(objects);
  objectsOut.add_message(3, way);
  objectsOut.add_message(4, relation);
  writeFile("bad.osm.pbf", pbfOf(strings, {denseGroup, nodes, objects}));
  const Outcome outcome = run({"index", "--output", index(), "bad.osm.pbf"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors,
            "pelsund: index: bad.osm.pbf: node 1: a coordinate off the earth; object skipped\n"
            "pelsund: index: bad.osm.pbf: node 3: a tag longer than 1024 bytes; object skipped\n"
            "pelsund: index: bad.osm.pbf: node 6: a coordinate off the earth; object skipped\n"
            "pelsund: index: bad.osm.pbf: way 8: a tag longer than 1024 bytes; object skipped\n"
            "pelsund: index: bad.osm.pbf: relation 9: a member role longer than 1024 bytes; "
            "object skipped\n");
  EXPECT_NE(outcome.output.find("3 addresses, 0 interpolations"), std::string::npos)
      << outcome.output;
  EXPECT_NE(outcome.output.find(", 5 objects skipped in "), std::string::npos) << outcome.output;
  EXPECT_EQ(run({"Kirchweg 5, Adorf", "/q"}, environment()).answer, "200,8,47.005000,9.005000\r\n");
  EXPECT_EQ(run({"Kirchweg 7, Adorf", "/q"}, environment()).answer, "200,8,47.007000,9.007000\r\n");
  for (const char* wrong : {"Kirchweg 1, Adorf", "Kirchweg 3, Adorf", "Kirchweg 4, Adorf",
                            "Kirchweg 6, Adorf", "Kirchweg 8, Adorf", "Kirchweg 9, Adorf"}) {
    EXPECT_NE(run({wrong, "/q"}, environment()).answer.rfind("200,8,", 0), 0u) << wrong;
  }
}

// A way may carry its nodes' locations, as extracts without their untagged nodes do: a node
// missing from the extract is placed by them, unless it is at 0,0; a node in it by its own; a
// way whose locations are off the earth or fewer than its nodes is left out with a line.
TEST_F(OsmIndexProgram, PlacesAWayByTheLocationsItCarriesWhereItsNodesAreMissing) {
  // 1 "", 1 addr:housenumber, 2 addr:street, 3 Kirchweg, 4 addr:city, 5 Adorf, 6.. the
  // house numbers 1 to 5.
  std::vector<std::string> strings = {"",         "addr:housenumber", "addr:street",
                                      "Kirchweg", "addr:city",        "Adorf"};
  for (int number = 1; number <= 5; ++number) strings.push_back(std::to_string(number));
  // Node 9, the only one in the extract, at 47.005n, 9.005e.
  std::string node, nodes;
  protozero::pbf_writer nodeOut(node);
  nodeOut.add_sint64(1, 9);
  nodeOut.add_sint64(8, 470'050'000);
  nodeOut.add_sint64(9, 90'050'000);
  protozero::pbf_writer(nodes).add_message(1, node);
  // Ways 11 to 15, houses 1 to 5, with the latitudes and longitudes given (in 1e-7 degrees)
  // for their nodes.
  const std::int64_t off = -100'000'000'000'000'000;
  const struct {
    std::vector<std::int64_t> refs, lats, lons;
  } ways[] = {
      {{1, 2}, {470'010'000, 470'012'000}, {90'010'000, 90'012'000}},
      {{3, 4}, {470'020'000, off}, {90'020'000, 90'020'000}},
      {{5, 6}, {470'030'000, 470'030'000}, {90'030'000}},
      {{7, 8}, {0, 470'040'000}, {0, 90'040'000}},
      {{9}, {479'000'000}, {99'000'000}},
  };
  std::string objects;
  protozero::pbf_writer objectsOut(objects);
  std::int64_t id = 11;
  for (const auto& w : ways) {
    const auto deltas = [](const std::vector<std::int64_t>& values) {
      std::vector<std::int64_t> out;
      for (std::size_t i = 0; i < values.size(); ++i) {
        out.push_back(values[i] - (i > 0 ? values[i - 1] : 0));
      }
      return out;
    };
    std::string way;
    protozero::pbf_writer wayOut(way);
    wayOut.add_int64(1, id);
    const std::vector<std::uint32_t> keys = {1, 2, 4},
                                     values = {static_cast<std::uint32_t>(id - 5), 3, 5};
    wayOut.add_packed_uint32(2, keys.begin(), keys.end());
    wayOut.add_packed_uint32(3, values.begin(), values.end());
    for (const auto& [field, list] : {std::pair{8, deltas(w.refs)}, std::pair{9, deltas(w.lats)},
                                      std::pair{10, deltas(w.lons)}}) {
      wayOut.add_packed_sint64(static_cast<protozero::pbf_tag_type>(field), list.begin(),
                               list.end());
    }
    objectsOut.add_message(3, way);
    ++id;
  }
  writeFile("carried.osm.pbf", pbfOf(strings, {nodes, objects}));
  const Outcome outcome = run({"index", "--output", index(), "carried.osm.pbf"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors,
            "pelsund: index: carried.osm.pbf: way 12: a coordinate off the earth; object "
            "skipped\n"
            "pelsund: index: carried.osm.pbf: way 13: node locations that do not match its "
            "nodes; object skipped\n");
  EXPECT_NE(outcome.output.find("3 addresses, 0 interpolations"), std::string::npos)
      << outcome.output;
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      {"Kirchweg 1, Adorf", "200,8,47.001100,9.001100\r\n"},
      {"Kirchweg 4, Adorf", "200,8,47.004000,9.004000\r\n"},
      {"Kirchweg 5, Adorf", "200,8,47.005000,9.005000\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
  for (const char* wrong : {"Kirchweg 2, Adorf", "Kirchweg 3, Adorf"}) {
    EXPECT_NE(run({wrong, "/q"}, environment()).answer.rfind("200,8,", 0), 0u) << wrong;
  }
}

// The PBF `zlib` with each blob compressed anew in the way named by the blob's `field`: 6 lz4,
// 7 zstd, 4 lzma (as xz).
std::string recompressed(const std::string& zlib, protozero::pbf_tag_type field) {
  std::string out;
  for (std::size_t at = 0; at < zlib.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(zlib[at + i]); };
    const std::size_t headerSize = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    protozero::pbf_reader header(zlib.data() + at + 4, headerSize);
    std::string type;
    std::size_t dataSize = 0;
    while (header.next()) {
      if (header.tag() == 1) {
        type = header.get_string();
      } else {
        dataSize = header.get_int32();
      }
    }
    protozero::pbf_reader blob(zlib.data() + at + 4 + headerSize, dataSize);
    std::string block, compressed;
    while (blob.next()) {
      if (blob.tag() == 2) {
        block.resize(blob.get_int32());
      } else {
        const auto data = blob.get_view();
        auto size = static_cast<uLongf>(block.size());
        uncompress(reinterpret_cast<Bytef*>(block.data()), &size,
                   reinterpret_cast<const Bytef*>(data.data()), data.size());
      }
    }
    if (field == 6) {
      compressed.resize(LZ4_compressBound(static_cast<int>(block.size())));
      compressed.resize(LZ4_compress_default(block.data(), compressed.data(),
                                             static_cast<int>(block.size()),
                                             static_cast<int>(compressed.size())));
    } else if (field == 7) {
      compressed.resize(ZSTD_compressBound(block.size()));
      compressed.resize(
          ZSTD_compress(compressed.data(), compressed.size(), block.data(), block.size(), 3));
    } else {
      compressed.resize(lzma_stream_buffer_bound(block.size()));
      std::size_t size = 0;
      lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr,
                              reinterpret_cast<const std::uint8_t*>(block.data()), block.size(),
                              reinterpret_cast<std::uint8_t*>(compressed.data()), &size,
                              compressed.size());
      compressed.resize(size);
    }
    std::string newBlob, newHeader;
    protozero::pbf_writer blobOut(newBlob);
    blobOut.add_int32(2, static_cast<std::int32_t>(block.size()));
    blobOut.add_bytes(field, compressed);
    protozero::pbf_writer headerOut(newHeader);
    headerOut.add_string(1, type);
    headerOut.add_int32(3, static_cast<std::int32_t>(newBlob.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
      out += static_cast<char>(newHeader.size() >> shift);
    out += newHeader + newBlob;
    at += 4 + headerSize + dataSize;
  }
  return out;
}

// A PBF gives the index that the same objects in XML give, whether its blobs are compressed
// with zlib or with lz4, zstd or lzma, which libosmium does not read; one whose data is damaged
// refuses the extract with one line.
TEST_F(OsmIndexProgram, ReadsAPbfAsTheSameObjectsInXmlWhateverItsBlobsAreCompressedWith) {
  {
    osmium::io::Reader reader{liechtenstein};
    osmium::io::Writer writer{(dir_ / "liechtenstein.osm").string()};
    while (osmium::memory::Buffer buffer = reader.read()) writer(std::move(buffer));
    writer.close();
    reader.close();
  }
  const Outcome xml = run({"index", "--output", index(), "liechtenstein.osm"});
  ASSERT_EQ(xml.exitStatus, 0) << xml.errors;
  const std::string counts = xml.output.substr(0, xml.output.find(" in "));
  const std::string zlib = contents(liechtenstein);
  for (const auto& [field, name] :
       {std::pair{3, "zlib"}, std::pair{6, "lz4"}, std::pair{7, "zstd"}, std::pair{4, "lzma"}}) {
    const std::string file = std::string(name) + ".osm.pbf";
    const std::string pbf =
        field == 3 ? zlib : recompressed(zlib, static_cast<protozero::pbf_tag_type>(field));
    writeFile(file, pbf);
    fs::remove(index());
    const Outcome outcome = run({"index", "--output", index(), file});
    ASSERT_EQ(outcome.exitStatus, 0) << name << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors, "") << name;
    EXPECT_EQ(outcome.output.substr(0, outcome.output.find(" in ")), counts) << name;
    EXPECT_EQ(run({"Landstr. 19, 9494 Schaan", "/q"}, environment()).answer,
              "200,8,47.166053,9.509374\r\n")
        << name;
    if (field == 3) continue;
    // The last blob's compressed data, which ends the file, damaged.
    std::string damaged = pbf;
    for (std::size_t i = damaged.size() - 64; i < damaged.size(); ++i) damaged[i] = '\x5a';
    writeFile("damaged-" + file, damaged);
    const Outcome refused = run({"index", "--output", index(), "damaged-" + file});
    EXPECT_EQ(refused.exitStatus, 1) << name;
    EXPECT_EQ(refused.errors, "pelsund: index: cannot read damaged-" + file +
                                  ": a blob compressed with " + name +
                                  " that cannot be decompressed\n");
  }
}

TEST_F(OsmIndexProgram, RefusesAnOutputThatIsNoRegularFileWithoutWaiting) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "device");
  for (const char* output : {"fifo", "device"}) {
    const Outcome outcome = run({"index", "--output", (dir_ / output).string(), villages});
    EXPECT_EQ(outcome.exitStatus, 1) << output;
    EXPECT_NE(outcome.errors.find("is not a regular file"), std::string::npos) << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  }
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find(".building"), std::string::npos);
  }
}

TEST_F(OsmIndexProgram, FollowsALinkAndRemovesWhatKilledBuildsLeft) {
  fs::create_directory(dir_ / "real");
  fs::create_symlink("real/addresses.db", dir_ / "link.db");
  // A pid above any the kernel hands out is gone; this test's own is alive.
  const std::string gone = "real/addresses.db.building-999999999";
  const std::string running = "real/addresses.db.building-" + std::to_string(getpid());
  for (const char* suffix : {"", ".nodes"}) {
    writeFile(gone + suffix, "left by a killed build");
    writeFile(running + suffix, "a build still running");
  }
  writeFile("real/addresses.db.building-12x", "no build's");
  const Outcome outcome = run({"index", "--output", (dir_ / "link.db").string(), villages});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.db"));
  EXPECT_EQ(countRows(dir_ / "real/addresses.db", "SELECT count(*) FROM extracts"), 1);
  for (const char* suffix : {"", ".nodes"}) {
    EXPECT_FALSE(fs::exists(dir_ / (gone + suffix))) << suffix;
    EXPECT_TRUE(fs::exists(dir_ / (running + suffix))) << suffix;
  }
  EXPECT_TRUE(fs::exists(dir_ / "real/addresses.db.building-12x"));
}

TEST_F(OsmIndexProgram, TakesAMemoryBudgetAndRefusesABadOne) {
  for (const char* size : {"64M", "--memory=2G", "1500000000"}) {
    const std::string word = size;
    const Outcome outcome = word.rfind("--", 0) == 0
                                ? run({"index", "--output", index(), word, villages})
                                : run({"index", "--output", index(), "--memory", word, villages});
    EXPECT_EQ(outcome.exitStatus, 0) << size << ": " << outcome.errors;
  }
  for (const char* size :
       {"63M", "2T", "12X", "", "-1G", "1.5G", "0x10M", "9999999999999999999G", "1\x1b[2J"}) {
    const Outcome outcome = run({"index", "--output", index(), "--memory", size, villages});
    EXPECT_EQ(outcome.exitStatus, 2) << size;
    EXPECT_EQ(outcome.errors.rfind("pelsund: index: --memory must be a size", 0), 0u)
        << outcome.errors;
    EXPECT_EQ(outcome.errors.find('\x1b'), std::string::npos) << outcome.errors;
  }
  EXPECT_EQ(run({"index", "--output", index(), villages, "--memory"}).exitStatus, 2);
}

TEST_F(OsmIndexProgram, AddsTheAddressesOfRegistersThatTheExtractLacks) {
  // GeoJSON lines, compressed: a new address, a line that is no feature, and a number the
  // extract has, but 110 m away, so another house.
  const std::string features =
      R"({"type":"Feature","properties":{"number":"7","street":"Dachweg","postcode":"9490",)"
      R"("city":"Adorf"},"geometry":{"type":"Point","coordinates":[9.004,47.0052]}})"
      "\nnot a feature\n"
      R"({"type":"Feature","properties":{"number":3,"street":"Hauptstraße","postcode":"9490"},)"
      R"("geometry":{"type":"Point","coordinates":[9.002,47.003]}})"
      "\n";
  const std::string compressed = (dir_ / "register.geojsonl.gz").string();
  gzFile out = gzopen(compressed.c_str(), "wb");
  gzwrite(out, features.data(), static_cast<unsigned>(features.size()));
  gzclose(out);
  const std::vector<std::string> arguments{
      "index", "--output", index(), fixtures + "/register.csv", villages, compressed};
  const Outcome outcome = run(arguments);
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  const std::string csv = "pelsund: index: " + fixtures + "/register.csv:";
  EXPECT_EQ(outcome.errors, csv + "4: coordinates out of range; row skipped\n" + csv +
                                "5: no house number or street; row skipped\n" + csv +
                                "7: an unclosed quote; row skipped\n" + "pelsund: index: " +
                                compressed + ":2: no GeoJSON feature with a point; row skipped\n");
  for (const std::string& line :
       {"pelsund: register " + fixtures +
            "/register.csv: 2 addresses added, 1 already in the "
            "index, 3 rows skipped. Its licence and attribution are yours to state.",
        "pelsund: register " + compressed + ": 2 addresses added, 0 already"}) {
    EXPECT_NE(outcome.output.find(line), std::string::npos) << outcome.output;
  }
  const std::int64_t rows = countRows(index(), "SELECT count(*) FROM addresses");
  const struct {
    const char* address;
    const char* answer;
  } cases[] = {
      {"Feldweg 12, 9490 Adorf", "200,8,47.003500,9.004000\r\n"},
      {"Bachweg 4, Adorf", "200,8,47.004500,9.003000\r\n"},
      {"Dachweg 7, Adorf", "200,8,47.005200,9.004000\r\n"},
      {"Hauptstraße 1, 9490 Adorf", "200,8,47.001000,9.001000\r\n"},  // the extract's, once
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run({c.address, "/q"}, environment()).answer, c.answer) << c.address;
  }
  const Outcome shown = run({"lookup", "Feldweg", "12,", "Adorf"}, environment());
  EXPECT_NE(shown.output.find("data:     address register, line 3\n"), std::string::npos)
      << shown.output;
  // Built again, the registers replace their own rows and still leave out the same ones.
  ASSERT_EQ(run(arguments).exitStatus, 0);
  EXPECT_EQ(countRows(index(), "SELECT count(*) FROM addresses"), rows);
}

// Registers of many regions share a file name: each keeps its rows, and one read again says
// that it replaces its own.
TEST_F(OsmIndexProgram, KeepsRegistersOfOneFileNameApart) {
  for (const char* region : {"nw", "by"}) fs::create_directory(dir_ / region);
  writeFile("nw/statewide.csv", "LON,LAT,NUMBER,STREET,CITY\n9.001,47.001,1,Kirchweg,Adorf\n");
  writeFile("by/statewide.csv", "LON,LAT,NUMBER,STREET,CITY\n10.001,48.001,5,Ringstrasse,Bedorf\n");
  const Outcome first = run({"index", "--output", index(), "nw/statewide.csv", "by/statewide.csv"});
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  EXPECT_EQ(first.output.find("in place of"), std::string::npos) << first.output;
  const Outcome again = run({"index", "--output", index(), "nw/statewide.csv"});
  ASSERT_EQ(again.exitStatus, 0) << again.errors;
  EXPECT_NE(again.output.find("pelsund: register nw/statewide.csv: 1 addresses added, 0 already "
                              "in the index, 0 rows skipped, in place of its rows indexed at 20"),
            std::string::npos)
      << again.output;
  EXPECT_EQ(countRows(index(), "SELECT count(*) FROM extracts"), 2);
  EXPECT_EQ(run({"Kirchweg 1, Adorf", "/q"}, environment()).answer, "200,8,47.001000,9.001000\r\n");
  EXPECT_EQ(run({"Ringstrasse 5, Bedorf", "/q"}, environment()).answer,
            "200,8,48.001000,10.001000\r\n");
}

TEST_F(OsmIndexProgram, ReportsARegisterRowWithANulByteOnItsOwnLine) {
  using namespace std::string_literals;
  writeFile("nul.csv",
            "LON,LAT,NUMBER,STREET,CITY\n"
            "9.001,47.001,1,Kirch\0weg,Adorf\n"s  // line 2
            "9.002,47.002,2,Kirchweg,Adorf\n"     // line 3: good, right after the NUL
            "\0\0\n"s                             // line 4: a NUL first
            "9.004,47.004,4,Kirchweg,Adorf\n");   // line 5
  const Outcome outcome = run({"index", "--output", index(), "nul.csv"});
  ASSERT_EQ(outcome.exitStatus, 0) << outcome.errors;
  EXPECT_EQ(outcome.errors,
            "pelsund: index: nul.csv:2: a NUL byte; row skipped\n"
            "pelsund: index: nul.csv:4: a NUL byte; row skipped\n");
  EXPECT_NE(outcome.output.find("2 addresses added, 0 already in the index, 2 rows skipped"),
            std::string::npos)
      << outcome.output;
  for (const auto& [number, line] : {std::pair{"2", "3"}, std::pair{"4", "5"}}) {
    const Outcome shown = run({"lookup", "Kirchweg", number, "Adorf"}, environment());
    EXPECT_NE(shown.output.find("register, line "s + line + "\n"), std::string::npos)
        << shown.output;
  }
}

TEST_F(OsmIndexProgram, StopsARegisterThatDecompressesFarBeyondItsSize) {
  const auto compress = [&](const std::string& name, const std::string& text) {
    gzFile out = gzopen((dir_ / name).c_str(), "wb9");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    gzclose(out);
    return (dir_ / name).string();
  };
  // Rows as a register has them compress to about a seventh, and are read whole.
  std::string rows = "LON,LAT,NUMBER,STREET,CITY\n";
  for (int i = 1; rows.size() < (3u << 20); ++i) {
    rows += "9." + std::to_string(1000000 + i) + ",47." + std::to_string(1000000 + i) + "," +
            std::to_string(i) + ",Kirchweg,Adorf\n";
  }
  const std::string real = compress("real.csv.gz", rows);
  ASSERT_LT(fs::file_size(real) * 100, rows.size() * 20);
  const Outcome read = run({"index", "--output", index(), real});
  ASSERT_EQ(read.exitStatus, 0) << read.errors;
  const std::string before = contents(index());
  // 64 MiB of line ends, about 1000 to 1: stopped once it has grown 100-fold.
  const std::string bomb =
      compress("bomb.csv.gz", rows.substr(0, 100) + std::string(64 << 20, '\n'));
  const Outcome outcome = run({"index", "--output", index(), bomb});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.errors, "pelsund: index: cannot read " + bomb +
                                ": it decompresses to more than 100 times its size, which no "
                                "register does\n");
  EXPECT_EQ(contents(index()), before);
}

// Each answer and each index names the data it holds: OpenStreetMap's notice for its rows, a
// register's file for the register's.
TEST_F(OsmIndexProgram, AttributionFollowsTheData) {
  const std::string registerFile = fixtures + "/register.csv";
  const std::string osmNotice = "data (c) OpenStreetMap contributors, ODbL 1.0";
  const std::string registerNote =
      "note:     from the address register " + registerFile + ", under its licence\n";
  const auto attribution = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(index().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'attribution'", -1, &select,
                       nullptr);
    std::string value;
    if (sqlite3_step(select) == SQLITE_ROW) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return value;
  };

  const Outcome alone = run({"index", "--output", index(), registerFile});
  ASSERT_EQ(alone.exitStatus, 0) << alone.errors;
  EXPECT_EQ(alone.output.find("OpenStreetMap"), std::string::npos) << alone.output;
  EXPECT_EQ(attribution(), "Address registers, each under its own licence: " + registerFile + ".");
  const Outcome fromRegister = run({"lookup", "Feldweg", "12,", "Adorf"}, environment());
  EXPECT_NE(fromRegister.output.find(registerNote), std::string::npos) << fromRegister.output;
  EXPECT_EQ(fromRegister.output.find("OpenStreetMap"), std::string::npos) << fromRegister.output;

  // An extract added to it: both notices, each answer with its own.
  const Outcome both = run({"index", "--output", index(), villages});
  ASSERT_EQ(both.exitStatus, 0) << both.errors;
  EXPECT_NE(both.output.find("Data (c) OpenStreetMap contributors"), std::string::npos);
  EXPECT_EQ(attribution().rfind("Data (c) OpenStreetMap contributors, ODbL 1.0. ", 0), 0u);
  EXPECT_NE(attribution().find("Address registers, each under its own licence: " + registerFile),
            std::string::npos);
  EXPECT_NE(run({"lookup", "Feldweg", "12,", "Adorf"}, environment()).output.find(registerNote),
            std::string::npos);
  EXPECT_NE(run({"lookup", "Hauptstrasse", "3,", "Adorf"}, environment())
                .output.find("note:     " + osmNotice + "\n"),
            std::string::npos);
}

TEST_F(OsmIndexProgram, SaysSoWhenTheIndexBuilderIsMissing) {
  fs::create_directory(dir_ / "bin");
  binary_ = (dir_ / "bin" / "pelsund").string();
  fs::copy_file(PELSUND_BINARY, binary_);
  const fs::path programs = dir_ / "bin" / PELSUND_PROGRAM_FOLDER;
  fs::create_directories(programs);
  fs::copy_file(PELSUND_WHOLE_BINARY, programs / "pelsund-lookup");
  const Outcome outcome = run({"index", "--output", index(), villages});
  EXPECT_EQ(outcome.exitStatus, 1);
  EXPECT_EQ(outcome.errors.rfind("pelsund: index: cannot run ", 0), 0u) << outcome.errors;
  EXPECT_NE(outcome.errors.find("No such file"), std::string::npos) << outcome.errors;
  EXPECT_FALSE(fs::exists(index()));
}

TEST_F(OsmIndexProgram, RefusesAnIndexOfAnotherKindAtBuildAndLookup) {
  build({villages});
  sqlite3* db = nullptr;
  sqlite3_open(index().c_str(), &db);
  sqlite3_exec(db, "UPDATE meta SET value = '0' WHERE key = 'schema_version'", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  const std::string oldVersion = contents(index());
  const std::string notSqlite = "addresses, but not in SQLite\n";
  for (const std::string& bytes : {oldVersion, notSqlite}) {
    writeFile("addresses.db", bytes);
    const Outcome building = run({"index", "--output", index(), villages});
    EXPECT_EQ(building.exitStatus, 1);
    EXPECT_NE(building.errors.find("remove it"), std::string::npos) << building.errors;
    EXPECT_EQ(contents(index()), bytes);

    const Outcome lookup = run({"Hauptstrasse 1, Nirgendwo", "/q"}, environment());
    EXPECT_EQ(lookup.answer, "500,0,0,0\r\n");
    EXPECT_EQ(std::count(lookup.errors.begin(), lookup.errors.end(), '\n'), 1) << lookup.errors;
  }
  const Outcome missing = run({"Hauptstrasse 1, Nirgendwo", "/q"}, {"PELSUND_INDEX=missing.db"});
  EXPECT_EQ(missing.answer, "500,0,0,0\r\n");
  EXPECT_NE(missing.errors.find("missing.db"), std::string::npos) << missing.errors;
}

TEST_F(OsmIndexProgram, APositionOffTheEarthInAnEditedIndexIsAFailure) {
  build({villages});
  sqlite3* db = nullptr;
  sqlite3_open(index().c_str(), &db);
  sqlite3_exec(db, "UPDATE streets SET lat = 147; UPDATE places SET lon = -1e300", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  // A street, and a town.
  for (const char* address : {"Feldweg 12, Adorf", "Cachweg 1, Adorf"}) {
    const Outcome lookup = run({address, "/q"}, environment());
    EXPECT_EQ(lookup.answer, "500,0,0,0\r\n") << address;
    EXPECT_NE(lookup.errors.find("holds a position off the earth"), std::string::npos)
        << lookup.errors;
  }
}

TEST_F(OsmIndexProgram, FindsRealAddressesOfTheBundledExtract) {
  build({liechtenstein});
  EXPECT_EQ(run({"St\x84"
                 "dtle 43, FL-9490 Vaduz",
                 "/q"},
                environment())
                .answer,
            "200,8,47.138165,9.522733\r\n");
  EXPECT_EQ(run({"Landstr. 19, 9494 Schaan", "/q"}, environment()).answer,
            "200,8,47.166053,9.509374\r\n");
  // A pharmacy by its name; it carries no postcode, so its town decides.
  EXPECT_EQ(run({"Apotheke am Postplatz, 9494 Schaan", "/q"}, environment()).answer,
            "200,8,47.167867,9.508429\r\n");

  // Every indexed address, asked for as "Street Number, Postcode Town", comes back at its place.
  sqlite3* db = nullptr;
  sqlite3_open_v2(index().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* rows = nullptr;
  sqlite3_prepare_v2(db, "SELECT street, postcode, town, numbers FROM addresses", -1, &rows,
                     nullptr);
  OsmIndexSource source(index(), true);
  std::ostringstream diagnostics;
  std::set<std::pair<char, std::int64_t>> asked;  // an object with two numbers is asked once
  int addresses = 0;
  while (sqlite3_step(rows) == SQLITE_ROW) {
    const auto column = [&](int i) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(rows, i)));
    };
    const std::string postcode = column(1);
    forEachNumber(column(3), "", [&](const NumberEntry& entry) {
      if (!asked.emplace(entry.osmType, entry.osmId).second) return;
      const std::string address = column(0) + " " + std::string(entry.houseNumber) + ", " +
                                  (postcode.empty() ? "" : postcode + " ") + column(2);
      const auto finding = source.lookup(parseAddressQuery(address), diagnostics);
      ++addresses;
      const bool again = finding && finding->answer.accuracy == 8 &&
                         distanceMetres(finding->answer.latitude, finding->answer.longitude,
                                        entry.lat, entry.lon) < 150;
      EXPECT_TRUE(again) << address;
    });
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  EXPECT_GT(addresses, 150);
}

}  // namespace
}  // namespace pelsund
