#include "matching/town_narrowing.h"

#include <algorithm>

#include "address/keys.h"
#include "matching/match_limits.h"

namespace pelsund {

std::optional<std::string> nearTown(IndexRows& rows, const std::string& key,
                                    const std::vector<std::string>& towns) {
  if (towns.empty() || !rows.query().postcode.empty()) return std::nullopt;
  TownRows& townRows = rows.townRows();
  // Address rows count only with a number: a row of interpolations alone gives no candidate.
  const auto numbered = [&](const std::vector<std::int64_t>& ids) {
    Statement& select = rows.db().cached("SELECT numbers != '' FROM addresses WHERE rowid = ?");
    return std::any_of(ids.begin(), ids.end(), [&](std::int64_t row) {
      select.bind(1, row);
      StatementRun run(select);
      if (!run->step()) damagedIndex(rows.db().path(), "address_towns");
      return run->integer(0) != 0;
    });
  };
  if (!townRows.streets(key, towns).empty() || numbered(townRows.addresses(key, towns))) {
    return std::nullopt;
  }
  // The towns near those named are found among all town keys, and only the street's rows in
  // them are sought.
  const auto close = [&](std::string_view town) {
    return std::any_of(towns.begin(), towns.end(), [&](const std::string& asked) {
      const std::size_t most = asked.size() < shortestTwoEditMatch ? 1 : 2;
      return asked.size() >= shortestNearMatch && editsApart(asked, town, most) <= most;
    });
  };
  std::optional<std::string> near;
  for (const auto& [id, town] : townRows.townsWhere(close)) {
    if (townRows.streetsIn(key, id).empty() && !numbered(townRows.addressesIn(key, id))) {
      continue;
    }
    if (near) return std::nullopt;  // two towns fit: neither is certain
    near = town;
  }
  return near;
}

}  // namespace pelsund
