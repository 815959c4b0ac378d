// How the writer groups addresses into rows: one row for each street of a town, the rows by
// street key, the numbers of a row in the order read.
#include "builder/index_writer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include "index/address_numbers.h"
#include "index/index_schema.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

TEST(IndexWriter, GroupsAddressesIntoOneRowForEachStreetOfATown) {
  const testing::ScratchDirectory dir("writer");
  Database db((dir.path() / "index.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  createIndexSchema(db);
  IndexWriter writer(db, 1, {std::size_t{64} << 20, (dir.path() / "index.db").string()});
  const struct {
    const char* street;
    const char* number;
    const char* postcode;
    const char* town;
  } read[] = {
      {"Hauptstraße", "1", "9490", "Adorf"},
      {"Hauptstrasse", "3", "9490", "Adorf"},  // the same key, spelt otherwise: a row of its own
      {"Hauptstraße", "5", "9490", "Adorf"},
      {"Hauptstraße", "1", "9491", "Bedorf"},
      {"Amselweg", "2", "9490", "Adorf"},
      {"Hauptstraße", "7;9", "9490", "Adorf"},
      {"Hauptstraße", "11", "FL-9490", "Adorf"},  // the postcode's key
  };
  std::int64_t id = 0;
  for (const auto& r : read) {
    AddressRow row;
    row.osmId = ++id;
    row.street = r.street;
    row.houseNumber = r.number;
    row.postcode = r.postcode;
    row.town = r.town;
    row.at = {47.0 + static_cast<double>(id) / 1000, 9.0};
    writer.address(row);
  }
  EXPECT_EQ(writer.write().addresses, 7);

  const struct {
    const char* street;
    const char* postcode;
    const char* town;
    const char* numbers;
  } rows[] = {
      {"Amselweg", "9490", "Adorf", "2 n5"},
      {"Hauptstraße", "9490", "Adorf", "1 n1, 5 n3, 7 n6, 9 n6, 11 n7"},
      {"Hauptstrasse", "9490", "Adorf", "3 n2"},
      {"Hauptstraße", "9491", "Bedorf", "1 n4"},
  };
  Statement select(db, "SELECT street, postcode, town, numbers FROM addresses ORDER BY rowid");
  std::size_t i = 0;
  while (select.step()) {
    ASSERT_LT(i, std::size(rows));
    std::string numbers;
    forEachNumber(select.text(3), "", [&](const NumberEntry& entry) {
      if (!numbers.empty()) numbers += ", ";
      numbers += std::string(entry.numberKey) + ' ' + entry.osmType + std::to_string(entry.osmId);
    });
    EXPECT_EQ(select.text(0), rows[i].street) << i;
    EXPECT_EQ(select.text(1), rows[i].postcode) << i;
    EXPECT_EQ(select.text(2), rows[i].town) << i;
    EXPECT_EQ(numbers, rows[i].numbers) << i;
    ++i;
  }
  EXPECT_EQ(i, std::size(rows));
}

}  // namespace
}  // namespace pelsund
