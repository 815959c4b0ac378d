#include "matching/index_search.h"

#include "matching/certain_level.h"
#include "matching/index_rows.h"
#include "matching/match_limits.h"
#include "matching/number_placement.h"
#include "matching/street_candidates.h"
#include "matching/town_narrowing.h"
#include "protocol/answer.h"

namespace pelsund {
namespace {

// The number on the street keyed `key`, else the street itself.
std::optional<IndexMatch> onStreet(IndexRows& rows, const std::string& key,
                                   const std::vector<std::string>& towns) {
  if (std::optional<std::optional<IndexMatch>> placed = placeNumber(rows, key, towns)) {
    return *placed;
  }
  return streetLevel(rows, key, towns);
}

// The answer for the known street keyed `key`, unless objects of that name fit the query as
// well or better: then the object where only objects fit best, and the postcode or town
// where a street and an object far apart both do, nothing.
std::optional<IndexMatch> streetOrNamed(IndexRows& rows, const std::string& key,
                                        const std::vector<std::string>& towns) {
  const AddressQuery& query = rows.query();
  const std::vector<IndexCandidate> named = rows.namedObjects(key);
  if (named.empty()) return onStreet(rows, key, towns);
  std::vector<IndexCandidate> found = rows.streets(key, towns);
  const std::vector<IndexCandidate> addressed = rows.addresses(key, "", towns);
  found.insert(found.end(), addressed.begin(), addressed.end());
  const std::vector<IndexCandidate> street = bestFitting(found, query, towns);
  found.insert(found.end(), named.begin(), named.end());
  // The street's rows come first and keep their order, so they lead the best where they
  // are among it.
  const std::vector<IndexCandidate> best = bestFitting(found, query, towns);
  if (best.empty()) return std::nullopt;
  const bool streetFits = !street.empty() && best.front().osmType == street.front().osmType &&
                          best.front().osmId == street.front().osmId &&
                          best.front().lat == street.front().lat &&
                          best.front().lon == street.front().lon;
  const bool namedFits = !streetFits || best.size() > street.size();
  if (!namedFits) return onStreet(rows, key, towns);
  if (!streetFits) return certainAddress(best, query, towns, addressAccuracy);
  // Both fit: only where they lie together is the street certain.
  if (together(best, sameStreetMetres)) return onStreet(rows, key, towns);
  return std::nullopt;
}

}  // namespace

std::optional<IndexMatch> searchIndex(Database& db, const AddressQuery& query) {
  IndexRows rows(db, query);
  // A reading whose street is known as written outranks a near match of another.
  for (const StreetReading& r : query.readings) {
    if (!rows.knownStreet(r.street)) continue;
    // A street of several towns, and nothing that picks one: a position in any of them, at
    // any level, would be in a town nobody asked for.
    if (r.towns.empty() && query.postcode.empty() && inSeveralTowns(rows, r.street)) {
      return std::nullopt;
    }
    if (auto found = streetOrNamed(rows, r.street, r.towns)) return found;
    if (const std::optional<std::string> town = nearTown(rows, r.street, r.towns)) {
      if (auto found = streetOrNamed(rows, r.street, {*town})) return found;
    }
    return postcodeOrTown(rows);
  }
  // A named object by its exact name, before a street by a near match.
  for (const StreetReading& r : query.readings) {
    const std::vector<IndexCandidate> named =
        bestFitting(rows.namedObjects(r.street), query, r.towns);
    if (named.empty()) continue;
    if (auto found = certainAddress(named, query, r.towns, addressAccuracy)) return found;
    return postcodeOrTown(rows);  // several objects of that name: none is certain
  }
  for (const StreetReading& r : query.readings) {
    const std::string key = nearStreet(rows, r);
    if (key.empty()) continue;
    if (auto found = onStreet(rows, key, r.towns)) return found;
    break;
  }
  // Without a certain street, go on at postcode or town level.
  return postcodeOrTown(rows);
}

}  // namespace pelsund
