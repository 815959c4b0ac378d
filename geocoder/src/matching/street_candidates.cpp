#include "matching/street_candidates.h"

#include <optional>
#include <vector>

#include "address/keys.h"

namespace pelsund {
namespace {

// The street keys of the reading's towns, else of the towns of the query's postcode: where a
// misspelt street is sought, however many streets other towns have.
std::vector<std::string> localKeys(IndexRows& rows, const StreetReading& reading) {
  if (!reading.towns.empty()) return rows.townRows().streetKeysIn(reading.towns);
  std::vector<std::string> towns;
  for (const IndexCandidate& postcode : rows.postcodes(rows.query().postcode)) {
    towns.push_back(placeKey(postcode.town));
  }
  return rows.townRows().streetKeysIn(towns);
}

// The key of the one fitting street of `keys` `edits` away from the reading's street; empty
// when several fit, none when none does.
std::optional<std::string> nearStreet(IndexRows& rows, const StreetReading& reading,
                                      const std::vector<std::string>& keys, std::size_t edits) {
  std::optional<std::string> fitting;
  for (const std::string& other : keys) {
    if (editsApart(reading.street, other, edits) != edits) continue;
    std::vector<IndexCandidate> found = rows.streets(other, reading.towns);
    const std::vector<IndexCandidate> more = rows.addresses(other, "", reading.towns);
    found.insert(found.end(), more.begin(), more.end());
    if (bestFitting(found, rows.query(), reading.towns).empty()) continue;
    if (fitting) return "";  // two streets fit: neither is certain
    fitting = other;
  }
  return fitting;
}

}  // namespace

std::string nearStreet(IndexRows& rows, const StreetReading& reading) {
  const std::string& key = reading.street;
  const std::size_t most = editsTolerated(key);
  if (most == 0 || (rows.query().postcode.empty() && reading.towns.empty())) {
    return "";
  }
  // Every street of the town or postcode is compared, so an edit may stand anywhere in the
  // name: one, else two in a long name.
  const std::vector<std::string> keys = localKeys(rows, reading);
  std::optional<std::string> fitting = nearStreet(rows, reading, keys, 1);
  if (!fitting && most == 2) fitting = nearStreet(rows, reading, keys, 2);
  return fitting.value_or("");
}

}  // namespace pelsund
