#include "matching/number_placement.h"

#include "address/keys.h"
#include "matching/certain_level.h"
#include "matching/match_limits.h"
#include "matching/tagged_numbers.h"
#include "protocol/answer.h"

namespace pelsund {
namespace {

// A number the street lacks, placed from its known numbers: between its neighbours, else
// at the nearest known number at street level. None (an empty match inside) when its known
// numbers and ways lie on two stretches apart. Nothing when the street has no known number.
std::optional<std::optional<IndexMatch>> nearKnownNumbers(IndexRows& rows, const std::string& key,
                                                          long number,
                                                          const std::vector<std::string>& towns) {
  const AddressQuery& query = rows.query();
  const std::vector<IndexCandidate> known =
      bestFitting(rows.addresses(key, "", towns), query, towns);
  if (known.empty()) return std::nullopt;
  if (auto at = betweenNeighbours(known, number, neighbourMetres)) {
    return IndexMatch{*at, interpolatedAccuracy};
  }
  const IndexCandidate* nearest = nearestNumber(known, number);
  if (nearest == nullptr) return std::nullopt;
  const std::vector<IndexCandidate> ways = bestFitting(rows.streets(key, towns), query, towns);
  std::vector<IndexCandidate> stretch = ways;
  stretch.insert(stretch.end(), known.begin(), known.end());
  // One road, however long, when its ways form one connected line.
  if (!oneRoad(ways, known, stretchMetres) && !oneStretch(stretch, stretchMetres)) {
    return std::optional<IndexMatch>();
  }
  IndexMatch found{*nearest, streetAccuracy};
  found.place.number.clear();
  return found;
}

// The number's place among `found`, the objects tagged with it: none when none fits the
// query; an empty match inside when those that fit stand apart, one address mapped twice far
// apart, so that only a level they share is certain.
std::optional<std::optional<IndexMatch>> placedAt(const std::vector<IndexCandidate>& found,
                                                  const AddressQuery& query,
                                                  const std::vector<std::string>& towns,
                                                  int accuracy) {
  if (auto at = certainAddress(found, query, towns, accuracy)) return at;
  if (bestFitting(found, query, towns).empty()) return std::nullopt;
  return std::optional<IndexMatch>();
}

}  // namespace

std::optional<std::optional<IndexMatch>> placeNumber(IndexRows& rows, const std::string& key,
                                                     const std::vector<std::string>& towns) {
  const AddressQuery& query = rows.query();
  const std::string& number = query.houseNumber;
  if (number.empty()) return std::nullopt;
  // The number as tagged, else one it lies in: "12" in "10-14", "10b" in "10a-d".
  std::vector<IndexCandidate> exact = rows.addresses(key, number, towns);
  if (exact.empty()) {
    exact = rows.rangesWhere(key, towns,
                             [&](std::string_view tagged) { return liesIn(number, tagged); });
  }
  if (auto found = placedAt(exact, query, towns, addressAccuracy)) return found;
  // "12/1" and "12-14" are in the building numbered 12; "12a" is next to 12.
  const long base = houseNumberBase(number);
  if (base < 0) return std::nullopt;
  const std::string baseKey = std::to_string(base);
  if (baseKey != number) {
    const bool sameBuilding = number.find_first_of("-/") != std::string::npos;
    if (auto found = placedAt(rows.addresses(key, baseKey, towns), query, towns,
                              sameBuilding ? addressAccuracy : interpolatedAccuracy)) {
      return found;
    }
  }
  if (auto found =
          certainAddress(rows.interpolated(key, base, towns), query, towns, interpolatedAccuracy)) {
    return found;
  }
  return nearKnownNumbers(rows, key, base, towns);
}

}  // namespace pelsund
