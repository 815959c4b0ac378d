#include "matching/candidate_ranking.h"

#include <algorithm>

#include "address/char_folding.h"
#include "address/keys.h"
#include "index/geo.h"
#include "settings/number_reading.h"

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
  // A town named is never replaced by another, however well the postcode fits.
  if ((best == 0 && !query.postcode.empty()) || (best < 2 && !towns.empty())) return {};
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

std::optional<IndexCandidate> betweenNeighbours(const std::vector<IndexCandidate>& known,
                                                long number, double metres) {
  for (const bool sameParity : {true, false}) {
    const IndexCandidate* lower = nullptr;
    const IndexCandidate* higher = nullptr;
    long low = -1, high = -1;
    for (const IndexCandidate& c : known) {
      const long base = houseNumberBase(c.number);
      if (base < 0 || base == number || (sameParity && base % 2 != number % 2)) continue;
      if (base < number && base > low) lower = &c, low = base;
      if (base > number && (higher == nullptr || base < high)) higher = &c, high = base;
    }
    if (lower == nullptr || higher == nullptr ||
        distanceMetres(lower->lat, lower->lon, higher->lat, higher->lon) > metres) {
      continue;
    }
    const double f = static_cast<double>(number - low) / static_cast<double>(high - low);
    IndexCandidate at = *lower;
    at.osmType.clear();
    at.osmId = 0;
    at.number = std::to_string(number);
    at.lat = lower->lat + f * (higher->lat - lower->lat);
    at.lon = lower->lon + f * (higher->lon - lower->lon);
    return at;
  }
  return std::nullopt;
}

const IndexCandidate* nearestNumber(const std::vector<IndexCandidate>& known, long number) {
  const IndexCandidate* nearest = nullptr;
  long best = 0;
  for (const IndexCandidate& c : known) {
    const long base = houseNumberBase(c.number);
    if (base < 0) continue;
    const long apart = base > number ? 2 * (base - number) : 2 * (number - base) - 1;
    if (nearest == nullptr || apart < best) nearest = &c, best = apart;
  }
  return nearest;
}

bool oneStretch(const std::vector<IndexCandidate>& rows, double metres) {
  // Grown from the first row: every row reached through rows within `metres` of each other.
  std::vector<bool> reached(rows.size(), false);
  std::vector<std::size_t> open;
  if (!rows.empty()) open.push_back(0), reached[0] = true;
  std::size_t count = open.size();
  while (!open.empty()) {
    const IndexCandidate& from = rows[open.back()];
    open.pop_back();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (reached[i] || distanceMetres(from.lat, from.lon, rows[i].lat, rows[i].lon) > metres) {
        continue;
      }
      reached[i] = true;
      open.push_back(i);
      ++count;
    }
  }
  return count == rows.size();
}

void readEnds(IndexCandidate& way, std::string_view ends) {
  // "LAT LON LAT LON": the way's first and last node; a damaged value leaves the way without ends.
  double values[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t blank = ends.find(' ');
    const auto read =
        readNumber(ends.substr(0, blank), i % 2 == 0 ? -90.0 : -180.0, i % 2 == 0 ? 90.0 : 180.0);
    if (!read || (i < 3) == (blank == std::string_view::npos)) return;
    values[i] = read.value;
    ends.remove_prefix(blank == std::string_view::npos ? ends.size() : blank + 1);
  }
  way.startLat = values[0], way.startLon = values[1], way.endLat = values[2],
  way.endLon = values[3];
}

bool oneLine(const std::vector<IndexCandidate>& ways) {
  if (ways.empty()) return false;
  const auto meet = [](const IndexCandidate& a, const IndexCandidate& b) {
    const auto same = [](double lat1, double lon1, double lat2, double lon2) {
      return lat1 == lat2 && lon1 == lon2 && (lat1 != 0 || lon1 != 0);
    };
    return same(a.startLat, a.startLon, b.startLat, b.startLon) ||
           same(a.startLat, a.startLon, b.endLat, b.endLon) ||
           same(a.endLat, a.endLon, b.startLat, b.startLon) ||
           same(a.endLat, a.endLon, b.endLat, b.endLon);
  };
  // Grown from the first way: every way reached through ways that meet.
  std::vector<bool> reached(ways.size(), false);
  std::vector<std::size_t> open{0};
  reached[0] = true;
  std::size_t count = 1;
  while (!open.empty()) {
    const IndexCandidate& from = ways[open.back()];
    open.pop_back();
    for (std::size_t i = 0; i < ways.size(); ++i) {
      if (reached[i] || !meet(from, ways[i])) continue;
      reached[i] = true;
      open.push_back(i);
      ++count;
    }
  }
  return count == ways.size();
}

bool oneRoad(const std::vector<IndexCandidate>& ways, const std::vector<IndexCandidate>& houses,
             double metres) {
  if (!oneLine(ways)) return false;
  return std::all_of(houses.begin(), houses.end(), [&](const IndexCandidate& house) {
    return std::any_of(ways.begin(), ways.end(), [&](const IndexCandidate& way) {
      return distanceMetres(house.lat, house.lon, way.lat, way.lon) <= metres ||
             distanceMetres(house.lat, house.lon, way.startLat, way.startLon) <= metres ||
             distanceMetres(house.lat, house.lon, way.endLat, way.endLon) <= metres;
    });
  });
}

}  // namespace pelsund
