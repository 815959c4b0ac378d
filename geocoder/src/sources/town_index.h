#pragma once

#include <memory>
#include <optional>

#include "address/address_query.h"
#include "sources/town.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// Writes the tables that `TownIndex` searches into `db`: every town with each of its names,
/// and every country's names.
void writeTownTables(Database& db, const TownData& data);

/// Finds the town that an address names, in tables written by `writeTownTables`.
class TownIndex {
 public:
  explicit TownIndex(std::unique_ptr<Database> db);

  /// The town of `query`: the first of its town phrases that names a town in a country the
  /// address does not rule out decides the name (see `CountryHints`: a decided country rules
  /// out all others). Among the towns of that name the one whose country's postcodes fit the
  /// address's postcode is preferred, then the one with the most inhabitants. The town's
  /// `names` hold its own name only.
  std::optional<Town> resolve(const AddressQuery& query);

 private:
  std::unique_ptr<Database> db_;
  Statement townsNamed_;
  Statement countryNamed_;
};

}  // namespace pelsund
