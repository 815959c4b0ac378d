#include "sources/candidate_ranking.h"

#include <algorithm>

#include "address/char_folding.h"
#include "index/geo.h"

namespace pelsund {
namespace {

bool wordPrefix(std::string_view shorter, std::string_view longer) {
  return longer.size() > shorter.size() && longer.substr(0, shorter.size()) == shorter &&
         longer[shorter.size()] == ' ';
}

}  // namespace

bool townMatches(std::string_view keys, const std::vector<std::string>& towns) {
  for (std::size_t start = 1; start < keys.size();) {
    const std::size_t end = std::min(keys.find('|', start), keys.size());
    const std::string_view key = keys.substr(start, end - start);
    for (const std::string_view town : towns) {
      if (town == key || wordPrefix(town, key) || wordPrefix(key, town)) return true;
    }
    start = end + 1;
  }
  return false;
}

std::vector<IndexCandidate> bestFitting(std::vector<IndexCandidate> rows, const AddressQuery& query,
                                        const std::vector<std::string>& towns) {
  if (!query.countryCode.empty()) {
    std::erase_if(rows, [&](const IndexCandidate& c) {
      return !c.country.empty() && asciiUpper(c.country) != query.countryCode;
    });
  }
  const auto score = [&](const IndexCandidate& c) {
    return (townMatches(c.townKeys, towns) ? 2 : 0) +
           (!query.postcode.empty() && c.postcode == query.postcode ? 1 : 0);
  };
  int best = 0;
  for (const IndexCandidate& c : rows) best = std::max(best, score(c));
  if (best == 0 && (!query.postcode.empty() || !towns.empty())) return {};
  std::erase_if(rows, [&](const IndexCandidate& c) { return score(c) < best; });
  return rows;
}

bool together(const std::vector<IndexCandidate>& rows, double metres) {
  return std::all_of(rows.begin(), rows.end(), [&](const IndexCandidate& c) {
    return distanceMetres(rows.front().lat, rows.front().lon, c.lat, c.lon) <= metres;
  });
}

const IndexCandidate& central(const std::vector<IndexCandidate>& rows) {
  double lat = 0, lon = 0;
  for (const IndexCandidate& c : rows) {
    lat += c.lat / static_cast<double>(rows.size());
    lon += c.lon / static_cast<double>(rows.size());
  }
  return *std::min_element(
      rows.begin(), rows.end(), [&](const IndexCandidate& a, const IndexCandidate& b) {
        return distanceMetres(lat, lon, a.lat, a.lon) < distanceMetres(lat, lon, b.lat, b.lon);
      });
}

}  // namespace pelsund
