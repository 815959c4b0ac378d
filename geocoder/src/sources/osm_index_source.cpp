#include "sources/osm_index_source.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <tuple>

#include "address/keys.h"
#include "data_error.h"
#include "index/address_numbers.h"
#include "index/geo.h"
#include "index/index_schema.h"
#include "sources/candidate_ranking.h"
#include "sources/town_rows.h"

namespace pelsund {
namespace {

// Objects of one answer that lie closer together than these are taken as one place.
constexpr double sameAddressMetres = 150;
constexpr double sameStreetMetres = 3000;
constexpr double samePostcodeMetres = 20000;
constexpr double samePlaceMetres = 5000;
// A missing number is placed between known neighbours no further apart than this, about a
// block, so that it is at most half of it off.
constexpr double neighbourMetres = 200;
// The houses and ways of one street stand closer together than this, by the one point that
// stands for each way; two streets of one name in one town farther apart.
constexpr double stretchMetres = 1500;
// Street and town names shorter than this are too short to take a near match for the
// intended one; from the longer length on, two edits are taken.
constexpr std::size_t shortestNearMatch = 5;
constexpr std::size_t shortestTwoEditMatch = 10;

constexpr int exactAccuracy = 8;
constexpr int interpolatedAccuracy = 7;
constexpr int streetAccuracy = 6;
constexpr int postcodeAccuracy = 5;

void checkPosition(const std::string& path, const Answer& answer) {
  // A file edited or damaged since it was built must not answer off the earth.
  if (!(std::abs(answer.latitude) <= 90) || !(std::abs(answer.longitude) <= 180)) {
    char position[64];
    std::snprintf(position, sizeof position, "%g, %g", answer.latitude, answer.longitude);
    throw DataError(path + " holds a position off the earth (" + position +
                    "); rebuild it with \"pelsund index\"");
  }
}

Finding findingOf(const IndexCandidate& c, int accuracy, double lat, double lon) {
  Finding finding;
  finding.answer = foundAt(lat, lon, accuracy);
  finding.match.osmType = c.osmType;
  finding.match.osmId = c.osmId;
  finding.match.street = c.street;
  finding.match.houseNumber = c.number;
  finding.match.postcode = c.postcode;
  finding.match.town = c.town;
  return finding;
}

Finding findingOf(const IndexCandidate& c, int accuracy) {
  return findingOf(c, accuracy, c.lat, c.lon);
}

// The smallest text above every text that starts with `prefix`.
std::string pastPrefix(std::string prefix) {
  while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
  if (!prefix.empty()) prefix.back() = static_cast<char>(prefix.back() + 1);
  return prefix;
}

class Search {
 public:
  Search(Database& db, const AddressQuery& query) : db_(db), query_(query), townRows_(db) {}

  std::optional<Finding> run() {
    // A reading whose street is known as written outranks a near match of another.
    const StreetReading* reading = nullptr;
    std::string key;
    for (const StreetReading& r : query_.readings) {
      if (knownStreet(r.street)) {
        reading = &r;
        key = r.street;
        break;
      }
    }
    if (reading != nullptr) {
      if (auto found = streetOrNamed(key, reading->towns)) return found;
      if (const std::optional<std::string> town = nearTown(key, reading->towns)) {
        if (auto found = streetOrNamed(key, {*town})) return found;
      }
      return atPostcodeOrTown();
    }
    // A named object by its exact name, before a street by a near match.
    for (const StreetReading& r : query_.readings) {
      const std::vector<IndexCandidate> named =
          bestFitting(namedObjects(r.street), query_, r.towns);
      if (named.empty()) continue;
      if (auto found = certainAddress(named, r.towns, exactAccuracy)) return found;
      return atPostcodeOrTown();  // several objects of that name: none is certain
    }
    for (const StreetReading& r : query_.readings) {
      key = nearStreet(r);
      if (key.empty()) continue;
      if (auto found = onStreet(key, r.towns)) return found;
      break;
    }
    // Without a certain street, go on at postcode or town level.
    return atPostcodeOrTown();
  }

 private:
  std::vector<IndexCandidate> candidates(const char* sql,
                                         const std::vector<std::string_view>& values) {
    Statement select(db_, sql);
    for (std::size_t i = 0; i < values.size(); ++i) select.bind(static_cast<int>(i) + 1, values[i]);
    std::vector<IndexCandidate> rows;
    while (select.step()) {
      rows.push_back({select.text(0), select.integer(1), select.text(2), select.text(3),
                      select.text(4), select.text(5), select.text(6), select.text(7),
                      select.real(8), select.real(9)});
    }
    return rows;
  }

  // An address row as stored.
  struct StoredAddress {
    std::int64_t row;
    std::string street, postcode, town, townKeys, country, numbers, interpolations;
  };
  // Makes candidates of one address row.
  using RowReader = std::function<void(const StoredAddress&, std::vector<IndexCandidate>&)>;

  // The candidates `read` makes of the address rows of the street keyed `key` that may fit
  // the query, as `bestFitting` judges. When the query names a postcode or a town, only rows
  // of that postcode or town can fit: they are sought by the street index and the town table,
  // so the rows of the same street in other towns are passed over unread.
  std::vector<IndexCandidate> fittingRows(const std::string& key,
                                          const std::vector<std::string>& towns,
                                          const RowReader& read) {
    std::vector<StoredAddress> stored;
    const auto addRows = [&](Statement& select) {
      select.bind(1, std::string_view(key));
      StatementRun run(select);
      while (run->step()) stored.push_back(storedAddress(select, 1, run->integer(0)));
    };
    if (query_.postcode.empty() && towns.empty()) {
      addRows(
          db_.cached("SELECT rowid, street, postcode, town, town_keys, country, numbers, "
                     "interpolations FROM addresses WHERE street_key = ?"));
      return candidatesOf(stored, read);
    }
    if (!query_.postcode.empty()) {
      // A row of both outranks all others, so it spares seeking the town's.
      Statement& select = db_.cached(
          "SELECT rowid, street, postcode, town, town_keys, country, numbers, interpolations "
          "FROM addresses WHERE street_key = ? AND postcode = ?");
      addRows(select.bind(2, std::string_view(query_.postcode)));
      std::vector<IndexCandidate> rows = candidatesOf(stored, read);
      if (towns.empty() || std::any_of(rows.begin(), rows.end(), [&](const IndexCandidate& c) {
            return townMatches(c.townKeys, towns);
          })) {
        return rows;
      }
    }
    Statement& byRow = db_.cached(
        "SELECT street, postcode, town, town_keys, country, numbers, interpolations FROM "
        "addresses WHERE rowid = ?");
    for (const std::int64_t row : townRows_.addresses(key, towns)) {
      if (std::any_of(stored.begin(), stored.end(),
                      [&](const StoredAddress& a) { return a.row == row; })) {
        continue;
      }
      byRow.bind(1, row);
      StatementRun run(byRow);
      if (!run->step()) damagedIndex(db_.path(), "address_towns");
      stored.push_back(storedAddress(byRow, 0, row));
    }
    return candidatesOf(stored, read);
  }

  // The row that `select` stands on, its columns from `first` on.
  static StoredAddress storedAddress(const Statement& select, int first, std::int64_t row) {
    return {row,
            select.text(first),
            select.text(first + 1),
            select.text(first + 2),
            select.text(first + 3),
            select.text(first + 4),
            select.text(first + 5),
            select.text(first + 6)};
  }

  // The candidates `read` makes of `rows`, taken in the order of the street index: by postcode,
  // town keys and rowid.
  static std::vector<IndexCandidate> candidatesOf(std::vector<StoredAddress>& rows,
                                                  const RowReader& read) {
    std::sort(rows.begin(), rows.end(), [](const StoredAddress& a, const StoredAddress& b) {
      return std::tie(a.postcode, a.townKeys, a.row) < std::tie(b.postcode, b.townKeys, b.row);
    });
    std::vector<IndexCandidate> candidates;
    for (const StoredAddress& row : rows) read(row, candidates);
    return candidates;
  }

  // The addresses of the street keyed `key` with the house number key `number` (every address
  // of the street when `number` is empty) that may fit the query.
  std::vector<IndexCandidate> addresses(const std::string& key, const std::string& number,
                                        const std::vector<std::string>& towns) {
    return fittingRows(
        key, towns, [&](const StoredAddress& row, std::vector<IndexCandidate>& rows) {
          forEachNumber(row.numbers, number, [&](const NumberEntry& entry) {
            rows.push_back({std::string(osmTypeName(entry.osmType)), entry.osmId, row.street,
                            std::string(entry.houseNumber), row.postcode, row.town, row.townKeys,
                            row.country, entry.lat, entry.lon});
          });
        });
  }

  // The streets keyed `key` that may fit the query, in the order of the street index: by town
  // keys and rowid. Streets have no postcode, so with a postcode and no town none can; with
  // towns, only the streets of those towns are read, sought by the town table.
  std::vector<IndexCandidate> streets(const std::string& key,
                                      const std::vector<std::string>& towns) {
    if (towns.empty() && !query_.postcode.empty()) return {};
    std::vector<std::pair<std::int64_t, IndexCandidate>> rows;
    const auto take = [&](const Statement& select) {
      rows.emplace_back(
          select.integer(0),
          IndexCandidate{"way", select.integer(1), select.text(2), "", "", select.text(3),
                         select.text(4), select.text(5), select.real(6), select.real(7)});
    };
    if (towns.empty()) {
      Statement& select = db_.cached(
          "SELECT rowid, osm_id, street, town, town_keys, country, lat, lon FROM streets WHERE "
          "street_key = ?");
      select.bind(1, std::string_view(key));
      StatementRun run(select);
      while (run->step()) take(select);
    } else {
      Statement& byRow = db_.cached(
          "SELECT rowid, osm_id, street, town, town_keys, country, lat, lon FROM streets WHERE "
          "rowid = ?");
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

  bool knownStreet(const std::string& key) { return townRows_.streetId(key).has_value(); }

  // The key of the one street of the reading's town or postcode that is one edit away from
  // its street, else, for a long name, two; empty when none or several are.
  std::string nearStreet(const StreetReading& reading) {
    const std::string& key = reading.street;
    if (key.size() < shortestNearMatch || (query_.postcode.empty() && reading.towns.empty())) {
      return "";
    }
    // One edit leaves the first or the last half of the name as it was, so those find every
    // street one edit away. Two leave a third alone: the first or the last finds most.
    std::optional<std::string> fitting = nearStreet(reading, 1, (key.size() - 1) / 2);
    if (!fitting && key.size() >= shortestTwoEditMatch) {
      fitting = nearStreet(reading, 2, key.size() / 3);
    }
    return fitting.value_or("");
  }

  // The key of the one fitting street `edits` away from the reading's street, among those that
  // share its first or last `probe` letters; empty when several fit, none when none does.
  std::optional<std::string> nearStreet(const StreetReading& reading, std::size_t edits,
                                        std::size_t probe) {
    const std::string& key = reading.street;
    const std::string prefix = key.substr(0, probe);
    std::string suffix = key.substr(key.size() - probe);
    std::reverse(suffix.begin(), suffix.end());
    std::vector<std::string> near;
    const auto collect = [&](const char* sql, const std::string& from) {
      Statement select(db_, sql);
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
      std::vector<IndexCandidate> rows = streets(other, reading.towns);
      const std::vector<IndexCandidate> more = addresses(other, "", reading.towns);
      rows.insert(rows.end(), more.begin(), more.end());
      if (bestFitting(rows, query_, reading.towns).empty()) continue;
      if (fitting) return "";  // two streets fit: neither is certain
      fitting = other;
    }
    return fitting;
  }

  // The one town of the street keyed `key` that is one edit from a town the query names, or
  // two for a long name, when the query names none of its towns and no postcode:
  // "Landstrasse 375, Trisen". The towns near those named are found among all town keys, and
  // only the street's rows in them are sought.
  std::optional<std::string> nearTown(const std::string& key,
                                      const std::vector<std::string>& towns) {
    if (towns.empty() || !query_.postcode.empty()) return std::nullopt;
    // Address rows count only with a number: a row of interpolations alone gives no candidate.
    const auto numbered = [&](const std::vector<std::int64_t>& rows) {
      Statement& select = db_.cached("SELECT numbers != '' FROM addresses WHERE rowid = ?");
      return std::any_of(rows.begin(), rows.end(), [&](std::int64_t row) {
        select.bind(1, row);
        StatementRun run(select);
        if (!run->step()) damagedIndex(db_.path(), "address_towns");
        return run->integer(0) != 0;
      });
    };
    if (!townRows_.streets(key, towns).empty() || numbered(townRows_.addresses(key, towns))) {
      return std::nullopt;
    }
    const auto close = [&](std::string_view town) {
      return std::any_of(towns.begin(), towns.end(), [&](const std::string& asked) {
        const std::size_t most = asked.size() < shortestTwoEditMatch ? 1 : 2;
        return asked.size() >= shortestNearMatch && editsApart(asked, town, most) <= most;
      });
    };
    std::optional<std::string> near;
    for (const auto& [id, town] : townRows_.townsWhere(close)) {
      if (townRows_.streetsIn(key, id).empty() && !numbered(townRows_.addressesIn(key, id))) {
        continue;
      }
      if (near) return std::nullopt;  // two towns fit: neither is certain
      near = town;
    }
    return near;
  }

  std::optional<Finding> atPostcodeOrTown() {
    if (auto found = atPostcode()) return found;
    return atTown();
  }

  // The named objects (shops, offices, named buildings, ...) keyed `key`.
  std::vector<IndexCandidate> namedObjects(const std::string& key) {
    // Most names are no object's. Asking that first is cheaper than preparing the statement
    // of ten columns, whose names SQLite looks up one by one.
    Statement any(db_, "SELECT 1 FROM pois WHERE key = ?");
    any.bind(1, std::string_view(key));
    StatementRun run(any);
    if (!run->step()) return {};
    return candidates(
        "SELECT osm_type, osm_id, name, '', postcode, town, town_keys, country, lat, lon FROM "
        "pois WHERE key = ?",
        {key});
  }

  // The answer for the known street keyed `key`, unless objects of that name fit the query as
  // well or better: then the object where only objects fit best, and the postcode or town
  // where a street and an object far apart both do, nothing.
  std::optional<Finding> streetOrNamed(const std::string& key,
                                       const std::vector<std::string>& towns) {
    const std::vector<IndexCandidate> named = namedObjects(key);
    if (named.empty()) return onStreet(key, towns);
    std::vector<IndexCandidate> rows = streets(key, towns);
    const std::vector<IndexCandidate> addressed = addresses(key, "", towns);
    rows.insert(rows.end(), addressed.begin(), addressed.end());
    const std::vector<IndexCandidate> street = bestFitting(rows, query_, towns);
    rows.insert(rows.end(), named.begin(), named.end());
    // The street's rows come first and keep their order, so they lead the best where they
    // are among it.
    const std::vector<IndexCandidate> best = bestFitting(rows, query_, towns);
    if (best.empty()) return std::nullopt;
    const bool streetFits = !street.empty() && best.front().osmType == street.front().osmType &&
                            best.front().osmId == street.front().osmId &&
                            best.front().lat == street.front().lat &&
                            best.front().lon == street.front().lon;
    const bool namedFits = !streetFits || best.size() > street.size();
    if (!namedFits) return onStreet(key, towns);
    if (!streetFits) {
      if (auto found = certainAddress(best, towns, exactAccuracy)) return found;
      return std::nullopt;
    }
    // Both fit: only where they lie together is the street certain.
    if (together(best, sameStreetMetres)) return onStreet(key, towns);
    return std::nullopt;
  }

  std::optional<Finding> onStreet(const std::string& key, const std::vector<std::string>& towns) {
    const std::string& number = query_.houseNumber;
    if (!number.empty()) {
      if (auto found = certainAddress(addresses(key, number, towns), towns, exactAccuracy))
        return found;
      // "12/1" and "12-14" are in the building numbered 12; "12a" is next to 12.
      const long base = houseNumberBase(number);
      const std::string baseKey = std::to_string(base);
      if (base >= 0 && baseKey != number) {
        const bool sameBuilding = number.find_first_of("-/") != std::string::npos;
        if (auto found = certainAddress(addresses(key, baseKey, towns), towns,
                                        sameBuilding ? exactAccuracy : interpolatedAccuracy)) {
          return found;
        }
      }
      if (base >= 0) {
        if (auto found = interpolated(key, base, towns)) return found;
        if (auto found = nearKnownNumbers(key, base, towns)) return *found;
      }
    }
    std::vector<IndexCandidate> ways = bestFitting(streets(key, towns), query_, towns);
    if (!ways.empty() && !together(ways, sameStreetMetres)) return std::nullopt;
    std::optional<IndexCandidate> middle;
    if (!ways.empty()) middle = central(ways);
    // Ways in one stretch are one street; else its houses may link them, or tell two apart.
    if (!middle || !oneStretch(ways, stretchMetres)) {
      const std::vector<IndexCandidate> known =
          bestFitting(addresses(key, "", towns), query_, towns);
      if (!middle && (known.empty() || !together(known, sameStreetMetres))) return std::nullopt;
      if (!middle) middle = central(known);
      ways.insert(ways.end(), known.begin(), known.end());
      if (!oneStretch(ways, stretchMetres)) return std::nullopt;
    }
    Finding finding = findingOf(*middle, streetAccuracy);
    finding.match.houseNumber.clear();
    return finding;
  }

  // A number the street lacks, placed from its known numbers: between its neighbours, else
  // at the nearest known number at street level. None (an empty finding inside) when its known
  // numbers and ways lie on two stretches apart, as two streets of one name in one town do: the
  // street is then not certain. Nothing when the street has no known number.
  std::optional<std::optional<Finding>> nearKnownNumbers(const std::string& key, long number,
                                                         const std::vector<std::string>& towns) {
    const std::vector<IndexCandidate> known = bestFitting(addresses(key, "", towns), query_, towns);
    if (known.empty()) return std::nullopt;
    if (auto at = betweenNeighbours(known, number, neighbourMetres)) {
      return findingOf(*at, interpolatedAccuracy);
    }
    const IndexCandidate* nearest = nearestNumber(known, number);
    if (nearest == nullptr) return std::nullopt;
    std::vector<IndexCandidate> stretch = bestFitting(streets(key, towns), query_, towns);
    stretch.insert(stretch.end(), known.begin(), known.end());
    if (!oneStretch(stretch, stretchMetres)) return std::optional<Finding>();
    Finding finding = findingOf(*nearest, streetAccuracy);
    finding.match.houseNumber.clear();
    return finding;
  }

  std::optional<Finding> certainAddress(const std::vector<IndexCandidate>& rows,
                                        const std::vector<std::string>& towns, int accuracy) {
    const std::vector<IndexCandidate> fitting = bestFitting(rows, query_, towns);
    if (fitting.empty() || !together(fitting, sameAddressMetres)) return std::nullopt;
    // Of the objects in one place, the first of the extract: nodes, then ways, then relations,
    // each by id.
    const auto order = [](const IndexCandidate& c) {
      return std::make_pair(c.osmType == "node" ? 0 : c.osmType == "way" ? 1 : 2, c.osmId);
    };
    return findingOf(*std::min_element(fitting.begin(), fitting.end(),
                                       [&](const IndexCandidate& a, const IndexCandidate& b) {
                                         return order(a) < order(b);
                                       }),
                     accuracy);
  }

  std::optional<Finding> interpolated(const std::string& key, long number,
                                      const std::vector<std::string>& towns) {
    const auto read = [&](const StoredAddress& row, std::vector<IndexCandidate>& rows) {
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
    };
    return certainAddress(fittingRows(key, towns, read), towns, interpolatedAccuracy);
  }

  // The place of `number` along an interpolation way, by length.
  static std::optional<std::pair<double, double>> alongLine(const InterpolationEntry& entry,
                                                            long number) {
    std::vector<std::pair<double, double>> line;
    const std::string text(entry.line);
    for (std::size_t at = 0; at < text.size();) {
      double lat = 0, lon = 0;
      if (std::sscanf(text.c_str() + at, "%lf %lf", &lat, &lon) == 2) line.emplace_back(lat, lon);
      const std::size_t comma = text.find(',', at);
      at = comma == std::string::npos ? text.size() : comma + 1;
    }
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

  std::optional<Finding> atPostcode() {
    if (query_.postcode.empty()) return std::nullopt;
    std::vector<IndexCandidate> rows = candidates(
        "SELECT '', 0, '', '', postcode, town, '|' || town || '|', '', lat, lon FROM postcodes "
        "WHERE postcode = ? ORDER BY origin = 'boundary' DESC",
        {query_.postcode});
    for (IndexCandidate& row : rows) row.townKeys = '|' + placeKey(row.town) + '|';
    // The same four digits are postcodes in several countries: a town named decides.
    std::vector<IndexCandidate> named = rows;
    std::erase_if(named,
                  [&](const IndexCandidate& c) { return !townMatches(c.townKeys, query_.towns); });
    if (!named.empty()) rows = named;
    if (rows.empty() || !together(rows, samePostcodeMetres)) return std::nullopt;
    return findingOf(rows.front(), postcodeAccuracy);
  }

  std::optional<Finding> atTown() {
    std::vector<std::string> phrases = query_.towns;
    phrases.insert(phrases.end(), query_.townPhrases.begin(), query_.townPhrases.end());
    for (const std::string& phrase : phrases) {
      Statement select(db_,
                       "SELECT osm_type, osm_id, name, rank, population, lat, lon FROM places "
                       "WHERE key = ?1 OR key_de = ?1 ORDER BY rank, population DESC");
      select.bind(1, std::string_view(phrase));
      struct Place {
        IndexCandidate candidate;
        std::int64_t rank, population;
      };
      std::vector<Place> places;
      while (select.step()) {
        IndexCandidate c;
        c.osmType = select.text(0);
        c.osmId = select.integer(1);
        c.town = select.text(2);
        c.lat = select.real(5);
        c.lon = select.real(6);
        places.push_back({c, select.integer(3), select.integer(4)});
      }
      if (places.empty()) continue;
      // A second place as important as the first, elsewhere, leaves the town uncertain.
      for (std::size_t i = 1; i < places.size(); ++i) {
        const bool asImportant =
            places[i].rank == places[0].rank && places[i].population == places[0].population;
        if (asImportant &&
            distanceMetres(places[0].candidate.lat, places[0].candidate.lon,
                           places[i].candidate.lat, places[i].candidate.lon) > samePlaceMetres) {
          return std::nullopt;
        }
      }
      return findingOf(places.front().candidate, townAccuracy);
    }
    return std::nullopt;
  }

  Database& db_;
  const AddressQuery& query_;
  TownRows townRows_;
};

}  // namespace

OsmIndexSource::OsmIndexSource(std::string path, bool required)
    : path_(std::move(path)), required_(required) {}

std::optional<Finding> OsmIndexSource::lookup(const AddressQuery& query, std::ostream&) {
  if (!db_) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_, error)) {
      if (!required_ && !std::filesystem::exists(path_, error)) return std::nullopt;
      throw DataError("index " + path_ +
                      " is missing or not a file; build it with \"pelsund index\"");
    }
    // "pelsund index" builds into a temporary file and renames it into place, never writing
    // an index in place, so it may be opened as immutable: no locks, no journal to look for.
    std::unique_ptr<Database> db = Database::openImmutable(path_);
    checkIndexVersions(*db);
    db_ = std::move(db);
  }
  try {
    std::optional<Finding> found = Search(*db_, query).run();
    if (found) {
      checkPosition(path_, found->answer);
      found->match.note = "data (c) OpenStreetMap contributors, ODbL 1.0";
    }
    return found;
  } catch (const DataError& error) {
    throw DataError(std::string("index ") + error.what());
  }
}

}  // namespace pelsund
