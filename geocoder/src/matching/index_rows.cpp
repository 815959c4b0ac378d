#include "matching/index_rows.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "address/keys.h"
#include "index/address_numbers.h"
#include "index/geo.h"

namespace pelsund {
namespace {

// The place of `number` along an interpolation way, by length.
std::optional<std::pair<double, double>> alongLine(const InterpolationEntry& entry, long number) {
  const std::vector<std::pair<double, double>> line = linePoints(entry.line);
  if (line.size() < 2) return std::nullopt;
  std::vector<double> lengths{0};
  for (std::size_t i = 1; i < line.size(); ++i) {
    lengths.push_back(lengths.back() + distanceMetres(line[i - 1].first, line[i - 1].second,
                                                      line[i].first, line[i].second));
  }
  const double wanted = lengths.back() * static_cast<double>(number - entry.first) /
                        static_cast<double>(entry.last - entry.first);
  std::size_t i = 1;
  while (i + 1 < line.size() && lengths[i] < wanted) ++i;
  const double span = lengths[i] - lengths[i - 1];
  const double f = span > 0 ? (wanted - lengths[i - 1]) / span : 0;
  return std::make_pair(line[i - 1].first + f * (line[i].first - line[i - 1].first),
                        line[i - 1].second + f * (line[i].second - line[i - 1].second));
}

}  // namespace

const std::vector<IndexRows::StoredAddress>& IndexRows::allRows(const std::string& key) {
  const auto [entry, added] = allRows_.try_emplace(key);
  if (!added) return entry->second;
  Statement& select = db_.cached(
      "SELECT rowid, street, postcode, town, town_keys, country, numbers, interpolations FROM "
      "addresses WHERE street_key = ?");
  select.bind(1, std::string_view(key));
  StatementRun run(select);
  while (run->step()) {
    entry->second.push_back({run->integer(0), select.text(1), select.text(2), select.text(3),
                             select.text(4), select.text(5), select.text(6), select.text(7)});
  }
  return entry->second;
}

const std::vector<IndexRows::StoredAddress>& IndexRows::postcodeRows(const std::string& key) {
  const auto [entry, added] = postcodeRows_.try_emplace(key);
  if (!added) return entry->second;
  Statement& select = db_.cached(
      "SELECT rowid, street, postcode, town, town_keys, country, numbers, interpolations FROM "
      "addresses WHERE street_key = ? AND postcode = ?");
  select.bind(1, std::string_view(key)).bind(2, std::string_view(query_.postcode));
  StatementRun run(select);
  while (run->step()) {
    entry->second.push_back({run->integer(0), select.text(1), select.text(2), select.text(3),
                             select.text(4), select.text(5), select.text(6), select.text(7)});
  }
  return entry->second;
}

const std::vector<IndexRows::StoredAddress>& IndexRows::townRows(
    const std::string& key, const std::vector<std::string>& towns) {
  const auto [entry, added] = townRowsOf_.try_emplace(std::make_pair(key, towns));
  if (!added) return entry->second;
  Statement& byRow = db_.cached(
      "SELECT street, postcode, town, town_keys, country, numbers, interpolations FROM "
      "addresses WHERE rowid = ?");
  for (const std::int64_t row : townRows_.addresses(key, towns)) {
    byRow.bind(1, row);
    StatementRun run(byRow);
    if (!run->step()) damagedIndex(db_.path(), "address_towns");
    entry->second.push_back({row, byRow.text(0), byRow.text(1), byRow.text(2), byRow.text(3),
                             byRow.text(4), byRow.text(5), byRow.text(6)});
  }
  return entry->second;
}

// When the query names a postcode or a town, only rows of that postcode or town can fit: they
// are sought by the street index and the town table, so the rows of the same street in other
// towns are passed over unread.
std::vector<IndexCandidate> IndexRows::fittingRows(const std::string& key,
                                                   const std::vector<std::string>& towns,
                                                   const RowReader& read) {
  std::vector<const StoredAddress*> stored;
  // The candidates of the rows in the order of the street index: by postcode, town keys and
  // rowid.
  const auto candidatesOf = [&] {
    std::sort(stored.begin(), stored.end(), [](const StoredAddress* a, const StoredAddress* b) {
      return std::tie(a->postcode, a->townKeys, a->row) <
             std::tie(b->postcode, b->townKeys, b->row);
    });
    std::vector<IndexCandidate> candidates;
    for (const StoredAddress* row : stored) read(*row, candidates);
    return candidates;
  };
  if (query_.postcode.empty() && towns.empty()) {
    for (const StoredAddress& row : allRows(key)) stored.push_back(&row);
    return candidatesOf();
  }
  if (!query_.postcode.empty()) {
    // A row of both outranks all others, so it spares seeking the town's.
    for (const StoredAddress& row : postcodeRows(key)) stored.push_back(&row);
    std::vector<IndexCandidate> rows = candidatesOf();
    if (towns.empty() || std::any_of(rows.begin(), rows.end(), [&](const IndexCandidate& c) {
          return townMatches(c.townKeys, towns);
        })) {
      return rows;
    }
  }
  for (const StoredAddress& row : townRows(key, towns)) {
    if (std::none_of(stored.begin(), stored.end(),
                     [&](const StoredAddress* a) { return a->row == row.row; })) {
      stored.push_back(&row);
    }
  }
  return candidatesOf();
}

std::vector<IndexCandidate> IndexRows::addresses(const std::string& key, const std::string& number,
                                                 const std::vector<std::string>& towns) {
  return fittingRows(key, towns, [&](const StoredAddress& row, std::vector<IndexCandidate>& rows) {
    forEachNumber(row.numbers, number, [&](const NumberEntry& entry) {
      rows.push_back({std::string(osmTypeName(entry.osmType)), entry.osmId, row.street,
                      std::string(entry.houseNumber), row.postcode, row.town, row.townKeys,
                      row.country, entry.lat, entry.lon});
    });
  });
}

std::vector<IndexCandidate> IndexRows::rangesWhere(
    const std::string& key, const std::vector<std::string>& towns,
    const std::function<bool(std::string_view numberKey)>& wanted) {
  const auto ranged = [&](std::string_view numberKey) {
    return numberKey.find_first_of("-/") != std::string_view::npos && wanted(numberKey);
  };
  return fittingRows(key, towns, [&](const StoredAddress& row, std::vector<IndexCandidate>& rows) {
    // Most streets have no range: two quick scans spare reading their entries.
    if (row.numbers.find('-') == std::string::npos && row.numbers.find('/') == std::string::npos) {
      return;
    }
    forEachNumberWhere(row.numbers, ranged, [&](const NumberEntry& entry) {
      rows.push_back({std::string(osmTypeName(entry.osmType)), entry.osmId, row.street,
                      std::string(entry.houseNumber), row.postcode, row.town, row.townKeys,
                      row.country, entry.lat, entry.lon});
    });
  });
}

std::vector<IndexCandidate> IndexRows::interpolated(const std::string& key, long number,
                                                    const std::vector<std::string>& towns) {
  return fittingRows(key, towns, [&](const StoredAddress& row, std::vector<IndexCandidate>& rows) {
    forEachInterpolation(row.interpolations, number, [&](const InterpolationEntry& entry) {
      if (entry.step <= 0 || (number - entry.first) % entry.step != 0 ||
          entry.last == entry.first) {
        return;
      }
      const std::optional<std::pair<double, double>> at = alongLine(entry, number);
      if (!at) return;
      rows.push_back({"way", entry.osmId, row.street, std::to_string(number), row.postcode,
                      row.town, row.townKeys, row.country, at->first, at->second});
    });
  });
}

std::vector<IndexCandidate> IndexRows::streets(const std::string& key,
                                               const std::vector<std::string>& towns) {
  if (towns.empty() && !query_.postcode.empty()) return {};
  std::vector<std::pair<std::int64_t, IndexCandidate>> rows;
  const auto take = [&](const Statement& select) {
    rows.emplace_back(
        select.integer(0),
        IndexCandidate{"way", select.integer(1), select.text(2), "", "", select.text(3),
                       select.text(4), select.text(5), select.real(6), select.real(7)});
    readEnds(rows.back().second, select.textView(8));
  };
  if (towns.empty()) {
    Statement& select = db_.cached(
        "SELECT rowid, osm_id, street, town, town_keys, country, lat, lon, ends FROM streets "
        "WHERE street_key = ?");
    select.bind(1, std::string_view(key));
    StatementRun run(select);
    while (run->step()) take(select);
  } else {
    Statement& byRow = db_.cached(
        "SELECT rowid, osm_id, street, town, town_keys, country, lat, lon, ends FROM streets "
        "WHERE rowid = ?");
    for (const std::int64_t row : townRows_.streets(key, towns)) {
      byRow.bind(1, row);
      StatementRun run(byRow);
      if (!run->step()) damagedIndex(db_.path(), "street_towns");
      take(byRow);
    }
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    return std::tie(a.second.townKeys, a.first) < std::tie(b.second.townKeys, b.first);
  });
  std::vector<IndexCandidate> candidates;
  for (auto& row : rows) candidates.push_back(std::move(row.second));
  return candidates;
}

std::vector<IndexCandidate> IndexRows::namedObjects(const std::string& key) {
  // Most names are no object's. Asking that first is cheaper than preparing the statement
  // of ten columns, whose names SQLite looks up one by one.
  Statement& any = db_.cached("SELECT 1 FROM pois WHERE key = ?");
  any.bind(1, std::string_view(key));
  if (!StatementRun(any)->step()) return {};
  Statement& select = db_.cached(
      "SELECT osm_type, osm_id, name, postcode, town, town_keys, country, lat, lon "
      "FROM pois WHERE key = ?");
  select.bind(1, std::string_view(key));
  StatementRun run(select);
  std::vector<IndexCandidate> rows;
  while (run->step()) {
    rows.push_back({select.text(0), select.integer(1), select.text(2), "", select.text(3),
                    select.text(4), select.text(5), select.text(6), select.real(7),
                    select.real(8)});
  }
  return rows;
}

std::vector<IndexCandidate> IndexRows::postcodes(const std::string& postcode) {
  Statement& select = db_.cached(
      "SELECT postcode, town, lat, lon FROM postcodes WHERE postcode = ? ORDER BY "
      "origin = 'boundary' DESC");
  select.bind(1, std::string_view(postcode));
  StatementRun run(select);
  std::vector<IndexCandidate> rows;
  while (run->step()) {
    IndexCandidate c;
    c.postcode = select.text(0);
    c.town = select.text(1);
    c.townKeys = '|' + placeKey(c.town) + '|';
    c.lat = select.real(2);
    c.lon = select.real(3);
    rows.push_back(std::move(c));
  }
  return rows;
}

std::vector<IndexPlace> IndexRows::places(const std::string& key) {
  Statement& select = db_.cached(
      "SELECT osm_type, osm_id, name, rank, population, lat, lon FROM places "
      "WHERE key = ? ORDER BY rank, population DESC");
  select.bind(1, std::string_view(key));
  StatementRun run(select);
  std::vector<IndexPlace> places;
  while (run->step()) {
    IndexCandidate c;
    c.osmType = select.text(0);
    c.osmId = select.integer(1);
    c.town = select.text(2);
    c.lat = select.real(5);
    c.lon = select.real(6);
    places.push_back({c, select.integer(3), select.integer(4)});
  }
  return places;
}

}  // namespace pelsund
