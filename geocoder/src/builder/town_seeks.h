#pragma once

#include <cstdint>

#include "sqlite/sqlite.h"

namespace pelsund {

/// Fills address_towns and street_towns, by which a lookup seeks a street's rows of one town and
/// a town's street keys, for the address and street rows written after it was made; and
/// town_variants for the town keys it adds.
class TownSeeks {
 public:
  /// Marks the rows the index holds now.
  explicit TownSeeks(Database& db);

  /// Adds a seek row for each town key of each address and street row written since the mark,
  /// giving new town keys their ids in `towns` and their deletion variants.
  void add();

 private:
  Database& db_;
  std::int64_t lastAddress_, lastStreet_;
};

}  // namespace pelsund
