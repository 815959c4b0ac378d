#include "matching/town_narrowing.h"

#include <algorithm>

#include "address/keys.h"
#include "matching/candidate_ranking.h"
#include "matching/match_limits.h"

namespace pelsund {

bool inSeveralTowns(IndexRows& rows, const std::string& key) {
  Statement& count = rows.db().cached(
      "SELECT count(DISTINCT town) FROM (SELECT town FROM addresses WHERE street_key = ?1 "
      "UNION ALL SELECT town FROM streets WHERE street_key = ?1)");
  count.bind(1, std::string_view(key));
  StatementRun run(count);
  if (!run->step() || run->integer(0) < 2) return false;
  const std::vector<IndexCandidate> ways = rows.streets(key, {});
  const std::vector<IndexCandidate> houses = rows.addresses(key, "", {});
  if (oneRoad(ways, houses, stretchMetres)) return false;
  std::vector<IndexCandidate> all = ways;
  all.insert(all.end(), houses.begin(), houses.end());
  return !oneStretch(all, stretchMetres);
}

bool knownTown(IndexRows& rows, const std::vector<std::string>& towns) {
  if (towns.empty()) return false;
  if (rows.townRows().anyTown(towns)) return true;
  return !rows.townRows().nearTowns(towns, editsTolerated).empty();
}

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
  // The towns near those named are found by their deletion variants, and only the street's
  // rows in them are sought.
  std::optional<std::string> near;
  for (const auto& [id, town] : townRows.nearTowns(towns, editsTolerated)) {
    if (townRows.streetsIn(key, id).empty() && !numbered(townRows.addressesIn(key, id))) {
      continue;
    }
    if (near) return std::nullopt;  // two towns fit: neither is certain
    near = town;
  }
  return near;
}

}  // namespace pelsund
