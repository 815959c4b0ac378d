// Seeking a street's rows of the towns asked for, against reading the street's rows in every
// town and keeping those whose town keys fit.
#include "matching/town_rows.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "address/address_query.h"
#include "builder/index_writer.h"
#include "data_error.h"
#include "index/index_schema.h"
#include "matching/candidate_ranking.h"
#include "sources/osm_index_source.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

// One street name in towns whose names are words of each other's, with two postcodes in one
// town, and a street of its own in one of them.
void writeStreetOfManyTowns(Database& db) {
  createIndexSchema(db);
  IndexWriter writer(db, 1, {std::size_t{64} << 20, db.path()});
  const struct {
    const char* street;
    const char* postcode;
    const char* town;
    double lat;
  } read[] = {
      {"Hauptstraße", "9490", "Adorf", 47.00},      {"Hauptstraße", "9491", "Adorf", 47.01},
      {"Hauptstraße", "9492", "Adorf West", 47.10}, {"Hauptstraße", "9493", "Adorfen", 47.20},
      {"Hauptstraße", "9494", "Neu Adorf", 47.30},  {"Hauptstraße", "9490", "Bedorf", 47.40},
      {"Amselweg", "9490", "Adorf", 47.00},
  };
  std::int64_t id = 0;
  for (const auto& r : read) {
    AddressRow row;
    row.osmId = ++id;
    row.street = r.street;
    row.houseNumber = "1";
    row.postcode = r.postcode;
    row.town = r.town;
    row.at = {r.lat, 9.0};
    writer.address(row);
    writer.street(100 + id, r.street, {r.lat, 9.001}, {{r.lat, 9.0}, {r.lat, 9.002}});
  }
  writer.write();
  createSearchIndexes(db);
}

// The rowids of `table` keyed `key` whose town keys fit `towns`, read one by one.
std::vector<std::int64_t> scanned(Database& db, const std::string& table, const std::string& key,
                                  const std::vector<std::string>& towns) {
  const std::string sql =
      "SELECT rowid, town_keys FROM " + table + " WHERE street_key = ? ORDER BY rowid";
  Statement select(db, sql.c_str());
  select.bind(1, std::string_view(key));
  std::vector<std::int64_t> rows;
  while (select.step()) {
    if (townMatches(select.text(1), towns)) rows.push_back(select.integer(0));
  }
  return rows;
}

TEST(TownRows, SeekTheRowsThatReadingEveryTownsRowsFinds) {
  const testing::ScratchDirectory dir("town-rows");
  Database db((dir.path() / "index.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  writeStreetOfManyTowns(db);
  TownRows seek(db);
  const struct {
    std::vector<std::string> towns;
    std::size_t rows;  // how many address rows fit
  } cases[] = {
      {{"adorf"}, 3},                // its two postcodes, and "adorf west"
      {{"adorf west"}, 3},           // itself, and "adorf"
      {{"adorfen"}, 1},              // no word of another town's
      {{"neu adorf"}, 1},            // "adorf" is not its first word
      {{"neu"}, 1},                  // the first word of "neu adorf"
      {{"bedorf", "adorfen"}, 2},    // either
      {{"cedorf"}, 0},               // none
      {{"adorf", "adorf west"}, 3},  // a town asked twice over counts once
  };
  for (const auto& c : cases) {
    const std::vector<std::int64_t> addresses = seek.addresses("hauptstrasse", c.towns);
    EXPECT_EQ(addresses, scanned(db, "addresses", "hauptstrasse", c.towns)) << c.towns.front();
    EXPECT_EQ(addresses.size(), c.rows) << c.towns.front();
    const std::vector<std::int64_t> streets = seek.streets("hauptstrasse", c.towns);
    EXPECT_EQ(streets, scanned(db, "streets", "hauptstrasse", c.towns)) << c.towns.front();
    EXPECT_EQ(streets.empty(), c.rows == 0) << c.towns.front();
  }
  EXPECT_EQ(seek.addresses("amselweg", {"adorf"}), scanned(db, "addresses", "amselweg", {"adorf"}));
  EXPECT_TRUE(seek.addresses("lindenweg", {"adorf"}).empty());  // a street the index lacks
}

// A seek row that names no row, or a rowid that is no positive integer, is refused rather than
// taken for another row.
TEST(TownRows, RefusesSeekRowsOutOfRange) {
  const testing::ScratchDirectory dir("town-rows-damaged");
  const std::filesystem::path built = dir.path() / "index.db";
  {
    Database db(built.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    writeStreetOfManyTowns(db);
  }
  const std::string path = (dir.path() / "damaged.db").string();
  const struct {
    const char* table;
    const char* column;
    const char* address;
  } cases[] = {
      {"address_towns", "address", "Hauptstraße 1, Adorfen"},
      {"street_towns", "way", "Hauptstraße, Adorfen"},
  };
  for (const auto& c : cases) {
    for (const char* value : {"99999", "0", "-1", "1.5", "'x'", "x'01'"}) {
      const std::string context = std::string(c.table) + " " + value;
      std::filesystem::copy_file(built, path, std::filesystem::copy_options::overwrite_existing);
      Database(path, SQLITE_OPEN_READWRITE)
          .execute(std::string("UPDATE OR REPLACE ") + c.table + " SET " + c.column + " = " +
                   value);
      OsmIndexSource source(path, true);
      std::ostringstream diagnostics;
      try {
        source.lookup(parseAddressQuery(c.address), diagnostics);
        ADD_FAILURE() << context << ": not refused";
      } catch (const DataError& error) {
        EXPECT_NE(std::string(error.what()).find(std::string("damaged row in ") + c.table),
                  std::string::npos)
            << context << ": " << error.what();
      }
    }
  }
}

}  // namespace
}  // namespace pelsund
