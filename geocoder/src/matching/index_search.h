#pragma once

#include <optional>

#include "address/address_query.h"
#include "matching/candidate_ranking.h"
#include "sqlite/sqlite.h"

namespace pelsund {

/// What the index answers for an address: the object or point that stands for it, and the
/// accuracy at which it does (8 the exact address, 7 an interpolated or neighbouring number,
/// 6 the street, 5 the postcode, 4 the town).
struct IndexMatch {
  IndexCandidate place;
  int accuracy = 0;
};

/// The answer of the index `db` for `query`, at the level that is certain; none when nothing
/// is. Throws `DataError` for a damaged row.
std::optional<IndexMatch> searchIndex(Database& db, const AddressQuery& query);

}  // namespace pelsund
