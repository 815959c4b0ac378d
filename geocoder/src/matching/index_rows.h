#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "address/address_query.h"
#include "matching/candidate_ranking.h"
#include "matching/town_rows.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// A row of the index's places, with what ranks it against others of its name.
struct IndexPlace {
  IndexCandidate candidate;  // the place's name in `town`
  std::int64_t rank = 0;     // lower is more important: a city before a hamlet
  std::int64_t population = 0;
};

/// Reads the rows of an index that may answer one query, as candidates. Where the query names
/// a postcode or a town, the rows of a street in other towns are passed over unread.
class IndexRows {
 public:
  IndexRows(Database& db, const AddressQuery& query) : db_(db), query_(query), townRows_(db) {}

  const AddressQuery& query() const { return query_; }
  TownRows& townRows() { return townRows_; }
  Database& db() { return db_; }

  /// True when the index holds the street key `key`.
  bool knownStreet(const std::string& key) { return townRows_.streetId(key).has_value(); }

  /// The numbered objects of the street keyed `key` with the house number key `number`
  /// (every one when `number` is empty) in the rows that may fit the query with `towns`.
  std::vector<IndexCandidate> addresses(const std::string& key, const std::string& number,
                                        const std::vector<std::string>& towns);

  /// The same for the objects whose house number key is a range or a list ("10-14", "10a-d",
  /// "10a/b") that `wanted` takes.
  std::vector<IndexCandidate> rangesWhere(
      const std::string& key, const std::vector<std::string>& towns,
      const std::function<bool(std::string_view numberKey)>& wanted);

  /// The points of `number` along the interpolation ways of the street keyed `key` that span
  /// it at their step, in the rows that may fit the query with `towns`.
  std::vector<IndexCandidate> interpolated(const std::string& key, long number,
                                           const std::vector<std::string>& towns);

  /// The ways of the streets keyed `key` that may fit the query with `towns`, in the order of
  /// the street index: by town keys and rowid. Streets have no postcode, so with a postcode
  /// and no town none can.
  std::vector<IndexCandidate> streets(const std::string& key,
                                      const std::vector<std::string>& towns);

  /// The named objects (shops, offices, named buildings, ...) keyed `key`.
  std::vector<IndexCandidate> namedObjects(const std::string& key);

  /// The positions of the postcode `postcode`, those of a postcode area first.
  std::vector<IndexCandidate> postcodes(const std::string& postcode);

  /// The places keyed `key` (in their own name or in German), the most important first.
  std::vector<IndexPlace> places(const std::string& key);

 private:
  // An address row as stored.
  struct StoredAddress {
    std::int64_t row;
    std::string street, postcode, town, townKeys, country, numbers, interpolations;
  };
  // Makes candidates of one address row.
  using RowReader = std::function<void(const StoredAddress&, std::vector<IndexCandidate>&)>;

  std::vector<IndexCandidate> fittingRows(const std::string& key,
                                          const std::vector<std::string>& towns,
                                          const RowReader& read);
  // The address rows of a street key: all of them, those of the query's postcode, those of
  // towns; each read once a query, however many steps ask.
  const std::vector<StoredAddress>& allRows(const std::string& key);
  const std::vector<StoredAddress>& postcodeRows(const std::string& key);
  const std::vector<StoredAddress>& townRows(const std::string& key,
                                             const std::vector<std::string>& towns);

  Database& db_;
  const AddressQuery& query_;
  TownRows townRows_;
  std::map<std::string, std::vector<StoredAddress>> allRows_, postcodeRows_;
  std::map<std::pair<std::string, std::vector<std::string>>, std::vector<StoredAddress>>
      townRowsOf_;
};

}  // namespace pelsund
