#include "matching/town_rows.h"

#include <algorithm>

#include "address/keys.h"
#include "data_error.h"
#include "index/deletion_variants.h"

namespace pelsund {

std::optional<std::int64_t> TownRows::streetId(const std::string& key) {
  const auto [entry, added] = streetIds_.try_emplace(key);
  if (added) {
    Statement& select = db_.cached("SELECT id FROM street_keys WHERE key = ?");
    select.bind(1, std::string_view(key));
    StatementRun run(select);
    if (run->step()) entry->second = run->integer(0);
  }
  return entry->second;
}

namespace {

constexpr const char* addressesSql =
    "SELECT address FROM address_towns WHERE street = ? AND town = ?";
constexpr const char* streetsSql = "SELECT way FROM street_towns WHERE street = ? AND town = ?";

}  // namespace

std::vector<std::int64_t> TownRows::addresses(const std::string& key,
                                              const std::vector<std::string>& towns) {
  return rows(addressesSql, "address_towns", key, townIds(towns));
}

std::vector<std::int64_t> TownRows::streets(const std::string& key,
                                            const std::vector<std::string>& towns) {
  return rows(streetsSql, "street_towns", key, townIds(towns));
}

std::vector<std::int64_t> TownRows::addressesIn(const std::string& key, std::int64_t town) {
  return rows(addressesSql, "address_towns", key, {town});
}

std::vector<std::int64_t> TownRows::streetsIn(const std::string& key, std::int64_t town) {
  return rows(streetsSql, "street_towns", key, {town});
}

std::vector<std::string> TownRows::streetKeysIn(const std::vector<std::string>& towns) {
  std::vector<std::string> keys;
  Statement& select = db_.cached(
      "SELECT key FROM street_keys WHERE id IN (SELECT street FROM address_towns WHERE town = ?1 "
      "UNION SELECT street FROM street_towns WHERE town = ?1)");
  for (const std::int64_t town : townIds(towns)) {
    select.bind(1, town);
    StatementRun run(select);
    while (run->step()) keys.push_back(run->text(0));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

bool TownRows::housesCarry(const std::vector<std::string>& towns, const std::string& postcode) {
  Statement& select = db_.cached(
      "SELECT 1 FROM address_towns JOIN addresses ON addresses.rowid = address_towns.address "
      "WHERE address_towns.town = ? AND addresses.postcode = ? LIMIT 1");
  for (const std::int64_t town : townIds(towns)) {
    select.bind(1, town).bind(2, std::string_view(postcode));
    StatementRun run(select);
    if (run->step()) return true;
  }
  return false;
}

const std::vector<std::pair<std::int64_t, std::string>>& TownRows::nearTowns(
    const std::vector<std::string>& towns) {
  // A query's towns are checked for near ones both to know the town and to find its street.
  if (const auto known = nearTowns_.find(towns); known != nearTowns_.end()) return known->second;
  std::vector<std::pair<std::int64_t, std::string>> found;
  // A variant that took more edits to reach than the asked key allows finds only towns that
  // the edit distance would refuse.
  Statement& byVariant =
      db_.cached("SELECT town FROM town_variants WHERE variant = ? AND edits <= ?");
  Statement& byId = db_.cached("SELECT key FROM towns WHERE id = ?");
  for (const std::string& asked : towns) {
    const std::size_t edits = editsTolerated(asked);
    if (edits == 0) continue;
    std::vector<std::int64_t> ids;
    for (const auto& variant : deletionVariants(asked, edits)) {
      byVariant.bind(1, variant.digest).bind(2, static_cast<std::int64_t>(edits));
      StatementRun run(byVariant);
      while (run->step()) ids.push_back(run->integer(0));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (const std::int64_t id : ids) {
      if (std::any_of(found.begin(), found.end(), [&](const auto& f) { return f.first == id; })) {
        continue;
      }
      byId.bind(1, id);
      StatementRun run(byId);
      if (!run->step()) damagedIndex(db_.path(), "town_variants");
      const std::string_view key = run->textView(0);
      if (editsApart(asked, key, edits) <= edits) found.emplace_back(id, std::string(key));
    }
  }
  return nearTowns_.emplace(towns, std::move(found)).first->second;
}

std::vector<std::int64_t> TownRows::rows(const char* sql, const char* table, const std::string& key,
                                         const std::vector<std::int64_t>& towns) {
  std::vector<std::int64_t> found;
  const std::optional<std::int64_t> street = streetId(key);
  if (!street) return found;
  Statement& select = db_.cached(sql);
  for (const std::int64_t town : towns) {
    select.bind(1, *street).bind(2, town);
    StatementRun run(select);
    while (run->step()) {
      const std::int64_t row = run->integer(0);
      if (!run->isInteger(0) || row < 1) damagedIndex(db_.path(), table);
      found.push_back(row);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

const std::vector<std::int64_t>& TownRows::townIds(const std::vector<std::string>& towns) {
  const auto [entry, added] = townIds_.try_emplace(towns);
  std::vector<std::int64_t>& ids = entry->second;
  if (!added) return ids;
  Statement& exact = db_.cached("SELECT id FROM towns WHERE key = ?");
  Statement& longer = db_.cached("SELECT id FROM towns WHERE key >= ? AND key < ?");
  const auto collect = [&](Statement& select) {
    StatementRun run(select);
    while (run->step()) ids.push_back(run->integer(0));
  };
  // As `townMatches` takes them: the town's own key, a key of the town and more words, and a
  // key that is the town's first words.
  for (const std::string& town : towns) {
    exact.bind(1, std::string_view(town));
    collect(exact);
    // ' ' + 1 == '!'
    longer.bind(1, std::string_view(town + ' ')).bind(2, std::string_view(town + '!'));
    collect(longer);
    for (std::size_t space = town.find(' '); space != std::string::npos;
         space = town.find(' ', space + 1)) {
      exact.bind(1, std::string_view(town).substr(0, space));
      collect(exact);
    }
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void damagedIndex(const std::string& path, const char* table) {
  throw DataError(path + " holds a damaged row in " + table +
                  "; rebuild it with \"pelsund index\"");
}

}  // namespace pelsund
