#include "index/index_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "address/keys.h"
#include "index/geo.h"

namespace pelsund {
namespace {

// Addresses of one street lend their town to a neighbour without one up to this far away.
constexpr double sameStreetReach = 2000;
// Places of lower rank than this (hamlets and below) only add a name to search by.
constexpr int townRank = 3;
// A place adds its name to the objects within this distance of it, if it is not their town.
constexpr double nearbyPlaceReach = 1500;
// No object takes its town from a place farther away than this.
constexpr double townReach = 30000;

std::string_view osmType(char type) {
  return type == 'n' ? "node" : type == 'w' ? "way" : "relation";
}

std::string lineText(const std::vector<Position>& line) {
  std::string text;
  for (const Position& p : line) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%.7f %.7f", text.empty() ? "" : ",", p.lat, p.lon);
    text += buffer;
  }
  return text;
}

struct Place {
  std::string name;
  std::string key;
  std::string keyDe;
  int rank;
  Position at;
};

// The places of an extract in cells of about five kilometres, for the nearest one to a point.
class PlaceGrid {
 public:
  explicit PlaceGrid(std::vector<Place> places) : places_(std::move(places)) {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      const auto [row, column] = cellOf(places_[i].at);
      cells_[cellKey(row, column)].push_back(i);
    }
  }

  /// The nearest place of at most `maxRank` within `reach` metres.
  const Place* nearest(Position at, int maxRank, double reach) const {
    const auto [row, column] = cellOf(at);
    // The narrower side of a cell here: east to west.
    const double cellMetres = distanceMetres(at.lat, 0, at.lat, cellDegrees);
    const int rings = static_cast<int>(reach / cellMetres) + 1;
    const Place* best = nullptr;
    double bestDistance = reach;
    for (int ring = 0; ring <= rings; ++ring) {
      // Whatever lies in this ring of cells or beyond is farther than what was found.
      if (best != nullptr && bestDistance <= (ring - 1) * cellMetres) break;
      for (int dy = -ring; dy <= ring; ++dy) {
        for (int dx = -ring; dx <= ring; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
          const auto cell = cells_.find(cellKey(row + dy, column + dx));
          if (cell == cells_.end()) continue;
          for (const std::size_t i : cell->second) {
            const Place& place = places_[i];
            if (place.rank > maxRank) continue;
            const double d = distanceMetres(at.lat, at.lon, place.at.lat, place.at.lon);
            if (d < bestDistance) {
              bestDistance = d;
              best = &place;
            }
          }
        }
      }
    }
    return best;
  }

 private:
  static constexpr double cellDegrees = 0.05;
  static std::pair<std::int64_t, std::int64_t> cellOf(Position at) {
    return {static_cast<std::int64_t>(std::floor(at.lat / cellDegrees)),
            static_cast<std::int64_t>(std::floor(at.lon / cellDegrees))};
  }
  static std::int64_t cellKey(std::int64_t row, std::int64_t column) {
    return row * 100000 + column;
  }
  std::vector<Place> places_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

PlaceGrid loadPlaces(Database& db, std::int64_t extract) {
  Statement select(db, "SELECT name, key, key_de, rank, lat, lon FROM places WHERE extract = ?");
  select.bind(1, extract);
  std::vector<Place> places;
  while (select.step()) {
    places.push_back({select.text(0),
                      select.text(1),
                      select.text(2),
                      static_cast<int>(select.integer(3)),
                      {select.real(4), select.real(5)}});
  }
  return PlaceGrid(std::move(places));
}

void addKey(std::string& keys, const std::string& key) {
  if (key.empty() || keys.find('|' + key + '|') != std::string::npos) return;
  keys += key + '|';
}

// The town an object is shown with and the keys it is found by: its own town, else the
// nearest town-sized place; and the names of the places around it.
std::pair<std::string, std::string> townOf(const PlaceGrid& places, std::string town, Position at) {
  const Place* municipality = places.nearest(at, townRank, townReach);
  if (town.empty() && municipality != nullptr) town = municipality->name;
  std::string keys = "|";
  addKey(keys, placeKey(town));
  if (municipality != nullptr) {
    addKey(keys, municipality->key);
    addKey(keys, municipality->keyDe);
  }
  if (const Place* near = places.nearest(at, std::numeric_limits<int>::max(), nearbyPlaceReach)) {
    addKey(keys, near->key);
    addKey(keys, near->keyDe);
  }
  return {town, keys};
}

struct Located {
  std::int64_t rowid;
  std::string town;
  Position at;
};

// The town of the nearest of `others` that has one, within `reach`.
std::string townNearby(const std::vector<Located>& others, Position at, double reach) {
  const Located* best = nullptr;
  for (const Located& other : others) {
    if (other.town.empty()) continue;
    const double d = distanceMetres(at.lat, at.lon, other.at.lat, other.at.lon);
    if (d < reach) {
      reach = d;
      best = &other;
    }
  }
  return best != nullptr ? best->town : std::string();
}

// Rows of one table that share a street key, with their towns as tagged.
std::vector<Located> rowsOfStreet(Statement& select, const std::string& key, std::int64_t extract) {
  std::vector<Located> rows;
  select.bind(1, std::string_view(key)).bind(2, extract);
  while (select.step()) {
    Position at{select.real(2), select.real(3)};
    // An interpolation is placed by its first end.
    const std::string line = select.text(4);
    if (!line.empty()) std::sscanf(line.c_str(), "%lf %lf", &at.lat, &at.lon);
    rows.push_back({select.integer(0), select.text(1), at});
  }
  return rows;
}

// Gives every object of an extract its town, a street at a time: an object without one takes
// the town of the nearest address of the same street, else the nearest town-sized place.
void completeTowns(Database& db, std::int64_t extract, const PlaceGrid& places) {
  Statement keys(db,
                 "SELECT street_key FROM addresses WHERE extract = ?1 UNION "
                 "SELECT street_key FROM streets WHERE extract = ?1 UNION "
                 "SELECT street_key FROM interpolations WHERE extract = ?1");
  Statement addresses(db,
                      "SELECT rowid, town, lat, lon, '' FROM addresses "
                      "WHERE street_key = ? AND extract = ?");
  Statement streets(db,
                    "SELECT rowid, '', lat, lon, '' FROM streets "
                    "WHERE street_key = ? AND extract = ?");
  Statement interpolations(db,
                           "SELECT rowid, town, 0, 0, line FROM interpolations "
                           "WHERE street_key = ? AND extract = ?");
  Statement updateAddress(db, "UPDATE addresses SET town = ?, town_keys = ? WHERE rowid = ?");
  Statement updateStreet(db, "UPDATE streets SET town = ?, town_keys = ? WHERE rowid = ?");
  Statement updateInterpolation(
      db, "UPDATE interpolations SET town = ?, town_keys = ? WHERE rowid = ?");
  std::vector<std::string> streetKeys;
  keys.bind(1, extract);
  while (keys.step()) streetKeys.push_back(keys.text(0));
  for (const std::string& key : streetKeys) {
    const std::vector<Located> tagged = rowsOfStreet(addresses, key, extract);
    const auto complete = [&](const std::vector<Located>& rows, Statement& update) {
      for (const Located& row : rows) {
        const std::string town =
            row.town.empty() ? townNearby(tagged, row.at, sameStreetReach) : row.town;
        const auto [shown, townKeys] = townOf(places, town, row.at);
        update.bind(1, std::string_view(shown))
            .bind(2, std::string_view(townKeys))
            .bind(3, row.rowid)
            .run();
      }
    };
    complete(tagged, updateAddress);
    complete(rowsOfStreet(streets, key, extract), updateStreet);
    complete(rowsOfStreet(interpolations, key, extract), updateInterpolation);
  }
}

std::string reversed(std::string key) {
  std::reverse(key.begin(), key.end());
  return key;
}

}  // namespace

IndexWriter::IndexWriter(Database& db, std::int64_t extract)
    : db_(db),
      extract_(extract),
      insertAddress_(db, "INSERT INTO addresses VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?)"),
      insertInterpolation_(
          db, "INSERT INTO interpolations VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?)"),
      insertStreet_(db, "INSERT INTO streets VALUES (?, ?, ?, ?, '', '', '', ?, ?)"),
      insertPlace_(db, "INSERT INTO places VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      insertPostcode_(db, "INSERT INTO postcodes VALUES (?, ?, '', 'boundary', ?, ?)") {}

void IndexWriter::address(const AddressRow& row) {
  const std::string key = streetKey(row.street);
  if (key.empty()) return;
  for (const std::string& number : houseNumberKeys(row.houseNumber)) {
    insertAddress_.bind(1, extract_)
        .bind(2, osmType(row.osmType))
        .bind(3, row.osmId)
        .bind(4, std::string_view(row.street))
        .bind(5, std::string_view(key))
        .bind(6, std::string_view(row.houseNumber))
        .bind(7, std::string_view(number))
        .bind(8, std::string_view(postcodeKey(row.postcode)))
        .bind(9, std::string_view(row.town))
        .bind(10, std::string_view(row.country))
        .bind(11, row.at.lat)
        .bind(12, row.at.lon)
        .run();
  }
  ++counts_.addresses;
}

void IndexWriter::interpolation(const InterpolationRow& row) {
  const std::string key = streetKey(row.street);
  if (key.empty() || row.line.size() < 2) return;
  insertInterpolation_.bind(1, extract_)
      .bind(2, row.osmId)
      .bind(3, std::string_view(row.street))
      .bind(4, std::string_view(key))
      .bind(5, std::string_view(postcodeKey(row.postcode)))
      .bind(6, std::string_view(row.town))
      .bind(7, std::string_view(row.country))
      .bind(8, static_cast<std::int64_t>(row.first))
      .bind(9, static_cast<std::int64_t>(row.last))
      .bind(10, static_cast<std::int64_t>(row.step))
      .bind(11, std::string_view(lineText(row.line)))
      .run();
  ++counts_.interpolations;
}

void IndexWriter::street(std::int64_t osmId, const std::string& name, Position at) {
  const std::string key = streetKey(name);
  if (key.empty()) return;
  insertStreet_.bind(1, extract_)
      .bind(2, osmId)
      .bind(3, std::string_view(name))
      .bind(4, std::string_view(key))
      .bind(5, at.lat)
      .bind(6, at.lon)
      .run();
  ++counts_.streets;
}

void IndexWriter::place(const PlaceRow& row) {
  insertPlace_.bind(1, extract_)
      .bind(2, osmType(row.osmType))
      .bind(3, row.osmId)
      .bind(4, std::string_view(row.name))
      .bind(5, std::string_view(row.nameDe))
      .bind(6, std::string_view(placeKey(row.name)))
      .bind(7, std::string_view(placeKey(row.nameDe)))
      .bind(8, std::string_view(row.place))
      .bind(9, static_cast<std::int64_t>(row.rank))
      .bind(10, row.population)
      .bind(11, row.at.lat)
      .bind(12, row.at.lon)
      .run();
  ++counts_.places;
}

void IndexWriter::postcodeArea(const std::string& postcode, Position at) {
  const std::string key = postcodeKey(postcode);
  if (key.empty()) return;
  insertPostcode_.bind(1, extract_)
      .bind(2, std::string_view(key))
      .bind(3, at.lat)
      .bind(4, at.lon)
      .run();
}

std::int64_t completeExtract(Database& db, std::int64_t extract) {
  const PlaceGrid places = loadPlaces(db, extract);
  completeTowns(db, extract, places);

  // Each postcode of the extract's addresses: their centre and the town most of them name.
  // One pass over the addresses, so the cost does not grow with postcodes times addresses.
  const std::string ofExtract = std::to_string(extract);
  db.execute("CREATE TEMP TABLE postcode_towns(postcode TEXT PRIMARY KEY, town TEXT, lat REAL, "
             "lon REAL)");
  db.execute(
      "INSERT INTO postcode_towns SELECT c.postcode, t.town, c.lat, c.lon "
      "FROM (SELECT postcode, avg(lat) AS lat, avg(lon) AS lon FROM addresses WHERE extract = " +
      ofExtract +
      " AND postcode != '' GROUP BY postcode) c "
      "JOIN (SELECT postcode, town, max(n) FROM (SELECT postcode, town, count(*) AS n FROM "
      "addresses WHERE extract = " +
      ofExtract +
      " AND postcode != '' GROUP BY postcode, town) GROUP BY postcode) t USING (postcode)");
  // Boundaries, where mapped, place a postcode better than its addresses do.
  db.execute("UPDATE postcodes SET town = coalesce((SELECT town FROM postcode_towns p WHERE "
             "p.postcode = postcodes.postcode), '') WHERE extract = " +
             ofExtract);
  db.execute("INSERT INTO postcodes SELECT " + ofExtract +
             ", postcode, town, 'addresses', lat, lon FROM postcode_towns WHERE postcode NOT IN "
             "(SELECT postcode FROM postcodes WHERE extract = " +
             ofExtract + ")");
  db.execute("DROP TABLE postcode_towns");

  db.execute("DELETE FROM street_keys");
  Statement keys(db,
                 "SELECT street_key FROM addresses UNION SELECT street_key FROM streets "
                 "UNION SELECT street_key FROM interpolations");
  Statement insertKey(db, "INSERT INTO street_keys VALUES (?, ?)");
  std::vector<std::string> all;
  while (keys.step()) all.push_back(keys.text(0));
  for (const std::string& key : all) {
    insertKey.bind(1, std::string_view(key)).bind(2, std::string_view(reversed(key))).run();
  }

  Statement count(db, "SELECT count(*) FROM postcodes WHERE extract = ?");
  count.bind(1, extract);
  std::int64_t total = 0;
  while (count.step()) total = count.integer(0);
  return total;
}

}  // namespace pelsund
