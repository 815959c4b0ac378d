#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sqlite/sqlite.h"

namespace pelsund {

/// Seeks the rows of a street in the towns a query names, by the index's address_towns and
/// street_towns, without reading the street's rows in other towns.
class TownRows {
 public:
  explicit TownRows(Database& db) : db_(db) {}

  /// The id of the street key `key`, if the index holds it.
  std::optional<std::int64_t> streetId(const std::string& key);

  /// The rowids of the address rows of the street keyed `key` with a town key that
  /// `townMatches` takes for one of `towns`, each once, in order. Throws `DataError` for a
  /// stored rowid that is no positive integer.
  std::vector<std::int64_t> addresses(const std::string& key,
                                      const std::vector<std::string>& towns);
  /// The same for the rows of streets.
  std::vector<std::int64_t> streets(const std::string& key, const std::vector<std::string>& towns);
  /// The rowids of the address rows of the street keyed `key` with the town key of id `town`.
  std::vector<std::int64_t> addressesIn(const std::string& key, std::int64_t town);
  /// The same for the rows of streets.
  std::vector<std::int64_t> streetsIn(const std::string& key, std::int64_t town);

  /// True when a town key of the index is one that `townMatches` takes for one of `towns`.
  bool anyTown(const std::vector<std::string>& towns) { return !townIds(towns).empty(); }

  /// True when a house of one of `towns`, as `townMatches` takes them, carries `postcode`.
  bool housesCarry(const std::vector<std::string>& towns, const std::string& postcode);

  /// The street keys of the address and street rows of `towns`, as `townMatches` takes them,
  /// each once, in no particular order.
  std::vector<std::string> streetKeysIn(const std::vector<std::string>& towns);

  /// The ids and keys of the towns within `editsTolerated(asked)` edits of one of `towns`, for
  /// those that tolerate any. Found by the digests of their deletion variants, so the cost does
  /// not grow with the number of towns; asked again for the same towns, it is not sought again.
  const std::vector<std::pair<std::int64_t, std::string>>& nearTowns(
      const std::vector<std::string>& towns);

 private:
  std::vector<std::int64_t> rows(const char* sql, const char* table, const std::string& key,
                                 const std::vector<std::int64_t>& towns);
  const std::vector<std::int64_t>& townIds(const std::vector<std::string>& towns);

  Database& db_;
  std::map<std::string, std::optional<std::int64_t>> streetIds_;
  std::map<std::vector<std::string>, std::vector<std::int64_t>> townIds_;
  std::map<std::vector<std::string>, std::vector<std::pair<std::int64_t, std::string>>> nearTowns_;
};

/// Throws `DataError` that the index at `path` holds a damaged row in `table`.
[[noreturn]] void damagedIndex(const std::string& path, const char* table);

}  // namespace pelsund
