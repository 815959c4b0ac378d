#include "matching/town_narrowing.h"

#include <algorithm>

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
  return !rows.townRows().nearTowns(towns).empty();
}

std::optional<std::string> nearTown(IndexRows& rows, const std::string& key,
                                    const std::vector<std::string>& towns) {
  if (towns.empty()) return std::nullopt;
  TownRows& townRows = rows.townRows();
  const std::string& postcode = rows.query().postcode;
  // Address rows count only with a number: a row of interpolations alone gives no candidate.
  // With `agreeing`, only rows of the query's postcode count.
  const auto numbered = [&](const std::vector<std::int64_t>& ids, bool agreeing) {
    Statement& select = rows.db().cached(
        agreeing ? "SELECT numbers != '' AND postcode = ?2 FROM addresses WHERE rowid = ?1"
                 : "SELECT numbers != '' FROM addresses WHERE rowid = ?");
    return std::any_of(ids.begin(), ids.end(), [&](std::int64_t row) {
      select.bind(1, row);
      if (agreeing) select.bind(2, std::string_view(postcode));
      StatementRun run(select);
      if (!run->step()) damagedIndex(rows.db().path(), "address_towns");
      return run->integer(0) != 0;
    });
  };
  if (!townRows.streets(key, towns).empty() || numbered(townRows.addresses(key, towns), false)) {
    return std::nullopt;
  }
  // The towns near those named are found by their deletion variants, and only the street's
  // rows in them are sought. A postcode confirms a near town only through its houses: ways
  // carry none, and a misspelt town whose street has another postcode is another town.
  std::optional<std::string> near;
  for (const auto& [id, town] : townRows.nearTowns(towns)) {
    const bool ofTheStreet = postcode.empty() ? !townRows.streetsIn(key, id).empty() ||
                                                    numbered(townRows.addressesIn(key, id), false)
                                              : numbered(townRows.addressesIn(key, id), true);
    if (!ofTheStreet) continue;
    if (near) return std::nullopt;  // two towns fit: neither is certain
    near = town;
  }
  return near;
}

}  // namespace pelsund
