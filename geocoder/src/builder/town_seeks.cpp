#include "builder/town_seeks.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

#include "index/deletion_variants.h"

namespace pelsund {
namespace {

std::int64_t lastRow(Database& db, const char* sql) {
  Statement select(db, sql);
  std::int64_t last = 0;
  while (select.step()) last = select.integer(0);
  return last;
}

}  // namespace

TownSeeks::TownSeeks(Database& db)
    : db_(db),
      lastAddress_(lastRow(db, "SELECT coalesce(max(rowid), 0) FROM addresses")),
      lastStreet_(lastRow(db, "SELECT coalesce(max(rowid), 0) FROM streets")) {}

void TownSeeks::add() {
  std::unordered_map<std::string, std::int64_t> towns;
  {
    Statement known(db_, "SELECT key, id FROM towns");
    while (known.step()) towns.emplace(known.text(0), known.integer(1));
  }
  Statement addTown(db_, "INSERT INTO towns(key) VALUES (?) RETURNING id");
  Statement addVariant(db_, "INSERT OR IGNORE INTO town_variants VALUES (?, ?, ?)");
  Statement streetId(db_, "SELECT id FROM street_keys WHERE key = ?");
  const auto fill = [&](const char* rows, const char* insert, std::int64_t after) {
    Statement select(db_, rows);
    select.bind(1, after);
    Statement add(db_, insert);
    // The rows come by street key, so each key is looked up once.
    std::string key;
    std::int64_t street = 0;
    while (select.step()) {
      if (select.text(1) != key) {
        key = select.text(1);
        street = 0;
        streetId.bind(1, std::string_view(key));
        while (streetId.step()) street = streetId.integer(0);
      }
      const std::string keys = select.text(2);
      for (std::size_t start = 1; start < keys.size();) {
        const std::size_t end = std::min(keys.find('|', start), keys.size());
        const auto [known, added] = towns.try_emplace(keys.substr(start, end - start), 0);
        start = end + 1;
        if (added) {
          addTown.bind(1, std::string_view(known->first));
          while (addTown.step()) known->second = addTown.integer(0);
          const std::string_view town = known->first;
          for (const auto& variant : deletionVariants(town, storedDeletions(town.size()))) {
            addVariant.bind(1, variant.digest)
                .bind(2, known->second)
                .bind(3, static_cast<std::int64_t>(variant.edits))
                .run();
          }
        }
        add.bind(1, street).bind(2, known->second).bind(3, select.integer(0)).run();
      }
    }
  };
  fill("SELECT rowid, street_key, town_keys FROM addresses WHERE rowid > ?",
       "INSERT OR IGNORE INTO address_towns VALUES (?, ?, ?)", lastAddress_);
  fill("SELECT rowid, street_key, town_keys FROM streets WHERE rowid > ?",
       "INSERT OR IGNORE INTO street_towns VALUES (?, ?, ?)", lastStreet_);
  lastAddress_ = lastRow(db_, "SELECT coalesce(max(rowid), 0) FROM addresses");
  lastStreet_ = lastRow(db_, "SELECT coalesce(max(rowid), 0) FROM streets");
}

}  // namespace pelsund
