#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sqlite/sqlite.h"

namespace pelsund {

/// Where a register's row of an address came from, so that an answer names the data it gives:
/// the path, as the index knows it, of the register in `db` whose row for `street` (as stored),
/// `postcode` and `town` lists `houseNumber` from the register's line `line`. Empty when no
/// register's does.
std::string registerOf(Database& db, std::string_view street, std::string_view postcode,
                       std::string_view town, std::string_view houseNumber, std::int64_t line);

}  // namespace pelsund
