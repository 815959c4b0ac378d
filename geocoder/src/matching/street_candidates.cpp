#include "matching/street_candidates.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "address/keys.h"

namespace pelsund {
namespace {

// The smallest text above every text that starts with `prefix`.
std::string pastPrefix(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  if (!prefix.empty()) prefix.back() = static_cast<char>(prefix.back() + 1);
  return prefix;
}

// The key of the one fitting street `edits` away from the reading's street, among those that
// share its first or last `probe` letters; empty when several fit, none when none does.
std::optional<std::string> nearStreet(IndexRows& rows, const StreetReading& reading,
                                      std::size_t edits, std::size_t probe) {
  const std::string& key = reading.street;
  const std::string prefix = key.substr(0, probe);
  std::string suffix = key.substr(key.size() - probe);
  std::reverse(suffix.begin(), suffix.end());
  std::vector<std::string> near;
  const auto collect = [&](const char* sql, const std::string& from) {
    Statement select(rows.db(), sql);
    select.bind(1, std::string_view(from)).bind(2, std::string_view(pastPrefix(from)));
    while (select.step()) {
      const std::string other = select.text(0);
      if (editsApart(key, other, edits) == edits &&
          std::find(near.begin(), near.end(), other) == near.end()) {
        near.push_back(other);
      }
    }
  };
  collect("SELECT key FROM street_keys WHERE key >= ? AND key < ?", prefix);
  collect("SELECT key FROM street_keys WHERE reversed >= ? AND reversed < ?", suffix);
  std::optional<std::string> fitting;
  for (const std::string& other : near) {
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
  // One edit leaves the first or the last half of the name as it was, so those find every
  // street one edit away. Two leave a third alone: the first or the last finds most.
  std::optional<std::string> fitting = nearStreet(rows, reading, 1, (key.size() - 1) / 2);
  if (!fitting && most == 2) {
    fitting = nearStreet(rows, reading, 2, key.size() / 3);
  }
  return fitting.value_or("");
}

}  // namespace pelsund
