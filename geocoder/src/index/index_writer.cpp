#include "index/index_writer.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

#include "address/char_folding.h"
#include "address/keys.h"
#include "index/address_numbers.h"
#include "index/geo.h"

namespace pelsund {
namespace {

// Marks a text whose key has not been made yet. It differs from TextPool::empty, which is a
// finished answer: the key was made and nothing was left of the text.
constexpr std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max();

// Two positions become "lat lon,lat lon"; an empty line gives an empty text.
std::string lineText(const std::vector<Position>& line) {
  std::string text;
  for (const Position& p : line) {
    if (!text.empty()) text += ',';
    appendDegrees(text, p.lat);
    text += ' ';
    appendDegrees(text, p.lon);
  }
  return text;
}

// Turns the bytes round, not the characters: a letter of several bytes comes out with its bytes in
// reverse. A text compared with the result must be reversed in the same way.
std::string reversed(std::string_view key) { return std::string(key.rbegin(), key.rend()); }

// The numbers other extracts hold for a street and postcode, each by its key and position.
class KnownNumbers {
 public:
  KnownNumbers(Database& db, std::int64_t extract)
      : select_(db,
                "SELECT numbers FROM addresses WHERE street_key = ? AND postcode = ? AND "
                "extract != ?") {
    // Bound once for the life of the statement; read() sets only the first two parameters. Leaving
    // out the extract's own id keeps a register from being compared with rows it has just written
    // itself.
    select_.bind(3, extract);
  }

  /// Reads those of `streetKey` and `postcode` for the questions that follow.
  void read(std::string_view streetKey, std::string_view postcode) {
    // The answers of holds() concern only the street and postcode read last.
    known_.clear();
    select_.bind(1, streetKey).bind(2, postcode);
    while (select_.step()) {
      forEachNumber(select_.text(0), "", [&](const NumberEntry& entry) {
        // Copied, since SQLite keeps the text of a column only until the next step.
        known_.push_back({std::string(entry.numberKey), {entry.lat, entry.lon}});
      });
    }
  }
  /// Whether the number keyed `key` is known within 50 m of `at`.
  bool holds(std::string_view key, Position at) const {
    // The query does not compare towns, so the distance has to tell apart equal numbers in streets
    // of the same name. A "12" at 30 m is the same address, a "12" at 80 m is another one.
    return std::any_of(known_.begin(), known_.end(), [&](const auto& known) {
      return known.first == key &&
             distanceMetres(known.second.lat, known.second.lon, at.lat, at.lon) <= 50;
    });
  }

 private:
  Statement select_;
  std::vector<std::pair<std::string, Position>> known_;
};

}  // namespace

IndexWriter::IndexWriter(Database& db, std::int64_t extract, const BuildLimits& limits)
    : db_(db),
      extract_(extract),
      limits_(limits),
      insertPlace_(db, "INSERT INTO places VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

// Makes the key of a pooled text once and remembers it in `keys`, at the index of the text's id.
// Many rows share a street or postcode, and later ones then cost only an array read.
std::uint32_t IndexWriter::keyOf(std::uint32_t text, std::vector<std::uint32_t>& keys,
                                 std::string (*makeKey)(std::string_view)) {
  // `text` is an id from the pool, so the pool's size always covers it. The key added below can
  // make the pool outgrow `keys` again; the next id past the end brings another resize.
  if (text >= keys.size()) keys.resize(pool_.size(), unknown);
  if (keys[text] == unknown) keys[text] = pool_.id(makeKey(pool_.text(text)));
  return keys[text];
}

std::uint32_t IndexWriter::keyOfStreet(std::string_view name) {
  return keyOf(pool_.id(name, recentStreet_), streetKeys_, streetKey);
}

// Gives the distinct keys of a house number, made on first use. The reference holds only until a
// call with a new, larger id resizes the list, so use it before asking for another number.
const std::vector<std::uint32_t>& IndexWriter::numberKeys(std::uint32_t houseNumber) {
  if (houseNumber >= numberKeys_.size()) {
    numberKeys_.resize(pool_.size());
    numberKeysKnown_.resize(pool_.size());
  }
  // A flag of its own is needed because a number may have no keys at all: an empty list does not
  // show whether the work was done.
  if (!numberKeysKnown_[houseNumber]) {
    std::vector<std::uint32_t> keys;
    for (const std::string& key : houseNumberKeys(pool_.text(houseNumber))) {
      const std::uint32_t id = pool_.id(key);
      // "12;12" is one number.
      if (std::find(keys.begin(), keys.end(), id) == keys.end()) keys.push_back(id);
    }
    numberKeys_[houseNumber] = std::move(keys);
    numberKeysKnown_[houseNumber] = true;
  }
  return numberKeys_[houseNumber];
}

void IndexWriter::address(const AddressRow& row) {
  const std::uint32_t key = keyOfStreet(row.street);
  // A street name that leaves no key could never be looked up, so the row is dropped. A row with
  // no street name at all is kept, for assignStreets() to give it one.
  if (key == TextPool::empty && !row.street.empty()) return;
  // The postcode is stored in its key form, not as tagged. The empty text near the end stands for
  // the town keys, which assignTowns() fills in.
  addresses_.push_back({row.osmType, row.osmId, pool_.id(row.street, recentStreet_), key,
                        pool_.id(row.hamlet), pool_.id(row.houseNumber),
                        keyOf(pool_.id(row.postcode, recentPostcode_), postcodeKeys_, postcodeKey),
                        pool_.id(row.town, recentTown_), pool_.id(row.country, recentCountry_),
                        TextPool::empty, row.at});
  // Counted once it has a street.
  if (row.street.empty()) {
    // Also tells street() to start keeping lines, so rows without a street must be passed before
    // the streets that may serve them.
    streetless_ = true;
  } else {
    ++counts_.addresses;
  }
}

void IndexWriter::interpolation(const InterpolationRow& row) {
  const std::uint32_t key = keyOfStreet(row.street);
  // A line needs two points; with fewer there is nothing to place numbers along.
  if ((key == TextPool::empty && !row.street.empty()) || row.line.size() < 2) return;
  // The first point of the line is kept as the position of the whole way, by which its street and
  // town are found.
  interpolations_.push_back({row.osmId, pool_.id(row.street), key,
                             pool_.id(postcodeKey(row.postcode)), pool_.id(row.town),
                             pool_.id(row.country), TextPool::empty, row.first, row.last, row.step,
                             lineText(row.line), row.line.front()});
  if (row.street.empty()) {
    streetless_ = true;
  } else {
    ++counts_.interpolations;
  }
}

void IndexWriter::street(std::int64_t osmId, std::string_view name, Position at,
                         const std::vector<Position>& line) {
  const std::uint32_t key = keyOfStreet(name);
  if (key == TextPool::empty) return;
  // Lines are needed only to find the nearest street for rows without one. Streets passed before
  // the first such row are not among the candidates.
  if (streetless_) streetLines_.add(pool_.id(name, recentStreet_), line);
  // Town, town keys and country stay empty until assignTowns().
  streets_.push_back(
      {osmId, pool_.id(name), key, TextPool::empty, TextPool::empty, TextPool::empty, at});
  ++counts_.streets;
}

// Nothing found out later changes a place, so its row is inserted at once. A copy stays in memory
// because assignTowns() needs the places to find the towns of other objects.
void IndexWriter::place(const PlaceRow& row) {
  const std::string key = placeKey(row.name), keyDe = placeKey(row.nameDe);
  insertPlace_.bind(1, extract_)
      .bind(2, osmTypeName(row.osmType))
      .bind(3, row.osmId)
      .bind(4, row.name)
      .bind(5, row.nameDe)
      .bind(6, std::string_view(key))
      .bind(7, std::string_view(keyDe))
      .bind(8, row.place)
      .bind(9, static_cast<std::int64_t>(row.rank))
      .bind(10, row.population)
      .bind(11, row.at.lat)
      .bind(12, row.at.lon)
      .run();
  places_.push_back({pool_.id(row.name), key, keyDe, row.rank, row.at});
  ++counts_.places;
}

void IndexWriter::poi(const PoiRow& row) {
  const std::uint32_t name = pool_.id(row.name);
  // The name goes through the street normaliser, so a search in this column must build its key
  // with streetKey() as well.
  const std::uint32_t key = pool_.id(streetKey(row.name));
  if (key == TextPool::empty) return;
  // The kind is joined into one text: "amenity" and "cafe" become "amenity=cafe".
  pois_.push_back({row.osmType, row.osmId, name, key,
                   pool_.id(std::string(row.kind) + '=' + std::string(row.value)),
                   pool_.id(row.street), pool_.id(row.houseNumber),
                   keyOf(pool_.id(row.postcode, recentPostcode_), postcodeKeys_, postcodeKey),
                   pool_.id(row.town), pool_.id(row.country), TextPool::empty, row.at});
  ++counts_.pois;
}

void IndexWriter::area(const AreaRow& row) {
  TownArea area;
  // Level 0 marks the boundary of a postcode; any other level is that of a named area.
  if (row.level == 0) {
    area.postcode = pool_.id(postcodeKey(row.postcode));
    // Leaves before either list below is touched, so that areas_ and areaIndex_ keep one entry
    // each for the same area, in the same order.
    if (area.postcode == TextPool::empty) return;
    // Kept a second time for writePostcodes(), because assignTowns() gives areas_ away.
    postcodeAreas_.push_back({area.postcode, row.at});
  } else {
    area.name = pool_.id(row.name);
    area.key = placeKey(row.name);
    area.level = row.level;
    area.country = pool_.id(asciiUpper(row.country));
  }
  areas_.push_back(std::move(area));
  areaIndex_.add(row.rings);
  ++counts_.areas;
}

// Gives each row without a street the one that streetLines_ finds for its position, and drops the
// row if there is none.
void IndexWriter::assignStreets() {
  if (!streetless_) return;
  streetLines_.prepare();
  const auto give = [&](auto& rows, std::int64_t& count, auto positionOf) {
    // Rows are counted here because address() and interpolation() left them out. Of 10 addresses
    // with 3 lacking a street, 7 are counted so far; if 2 of the 3 get one, the count becomes 9
    // and 9 rows remain.
    std::erase_if(rows, [&](auto& row) {
      if (row.street != TextPool::empty) return false;
      row.street = streetLines_.of(positionOf(row));
      if (row.street == NearestStreet::none) return true;
      // This key is not empty: street() hands over a line only after its name has given a key.
      row.key = keyOf(row.street, streetKeys_, streetKey);
      ++count;
      return false;
    });
  };
  give(addresses_, counts_.addresses, [](const Address& a) { return a.at; });
  give(interpolations_, counts_.interpolations, [](const Interpolation& row) { return row.start; });
}

void IndexWriter::assignTowns() {
  areaIndex_.prepare();
  // Moves the places and areas out of the writer, so this step, and with it write(), can run only
  // once for each writer.
  TownAssignment towns(pool_, std::move(places_), std::move(areas_), std::move(areaIndex_));
  for (const Address& a : addresses_) towns.lend(a.key, a.town, a.at);
  std::vector<TownAssignment::Located> objects;
  objects.reserve(addresses_.size() + interpolations_.size() + streets_.size());
  // The order of these four loops is a contract with the four at the end: results are matched to
  // rows by position alone. A loop added, removed or moved here needs the same change there.
  for (const Address& a : addresses_) {
    objects.push_back({a.key, a.town, a.at, a.country, a.postcode, a.hamlet});
  }
  for (const Interpolation& row : interpolations_) {
    objects.push_back({row.key, row.town, row.start, row.country, row.postcode});
  }
  for (const Street& row : streets_) objects.push_back({row.key, row.town, row.at});
  for (const Poi& row : pois_) {
    // A POI keeps its street only as tagged, so the key is made here; without a street it is
    // located by town and position.
    objects.push_back(
        {row.street != TextPool::empty ? keyOfStreet(pool_.text(row.street)) : TextPool::empty,
         row.town, row.at, row.country, row.postcode});
  }
  const std::vector<TownAssignment::Assigned> assigned = towns.assign(objects);
  auto next = assigned.begin();
  // Takes the next result for the row and moves on, replacing the values the row came with.
  const auto take = [&](auto& row) {
    row.town = next->town;
    row.townKeys = next->keys;
    row.country = next->country;
    // Street rows have no postcode; for them this line is left out at compile time.
    if constexpr (requires { row.postcode; }) row.postcode = next->postcode;
    ++next;
  };
  for (Address& a : addresses_) take(a);
  for (Interpolation& row : interpolations_) take(row);
  for (Street& row : streets_) take(row);
  for (Poi& row : pois_) take(row);
}

// Numbers the street keys by the order of their texts, so that later sorts compare integers. If id
// 7 is "b", 3 is "c" and 9 is "a", then ranks[9] is 0, ranks[7] is 1 and ranks[3] is 2.
std::vector<std::uint32_t> IndexWriter::streetKeyRanks() const {
  std::vector<std::uint32_t> keys;
  for (std::uint32_t street = 0; street < streetKeys_.size(); ++street) {
    if (streetKeys_[street] != unknown) keys.push_back(streetKeys_[street]);
  }
  // Different spellings can share a key. Sorting by id first brings equal ids together for
  // unique(), without comparing texts; the second sort then sets the order that counts.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::sort(keys.begin(), keys.end(),
            [&](std::uint32_t a, std::uint32_t b) { return pool_.text(a) < pool_.text(b); });
  // Indexed by pool id. Ids that are no street key keep 0, which is also the rank of the first
  // key, so look up only street keys here.
  std::vector<std::uint32_t> ranks(pool_.size());
  for (std::uint32_t rank = 0; rank < keys.size(); ++rank) ranks[keys[rank]] = rank;
  return ranks;
}

// Reorders addresses_ so that the rows of a group lie side by side, and returns where each group
// starts, together with its shared values and its interpolation list.
IndexWriter::Groups IndexWriter::sortIntoGroups(const std::vector<std::uint32_t>& ranks) {
  // Groups are numbered in the order first read; a row mostly belongs to the group of the row
  // before, which then needs no lookup.
  struct GroupHash {
    std::size_t operator()(const Group& g) const {
      std::size_t hash = 0;
      // Multiplying before each part is mixed in makes the order of the parts matter, so the same
      // ids in other columns usually hash differently.
      for (const std::uint32_t part : g) hash = hash * 1000003 ^ part;
      return hash;
    }
  };
  std::unordered_map<Group, std::uint32_t, GroupHash> numbers;
  std::vector<Group> found;
  const auto number = [&](const Group& group, std::uint32_t before) {
    // The size check covers the very first row, when no group exists yet.
    if (before < found.size() && found[before] == group) return before;
    const auto [known, added] =
        numbers.try_emplace(group, static_cast<std::uint32_t>(found.size()));
    // The number given to a new group is the size of `found` before the push, so it is also the
    // group's index there.
    if (added) found.push_back(group);
    return known->second;
  };
  std::vector<std::uint32_t> groupOfAddress(addresses_.size());
  std::uint32_t before = 0;
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    const Address& a = addresses_[i];
    before = groupOfAddress[i] =
        number({a.key, a.street, a.postcode, a.town, a.townKeys, a.country}, before);
  }
  std::vector<std::uint32_t> groupOfInterpolation(interpolations_.size());
  for (std::size_t i = 0; i < interpolations_.size(); ++i) {
    const Interpolation& row = interpolations_[i];
    before = groupOfInterpolation[i] =
        number({row.key, row.street, row.postcode, row.town, row.townKeys, row.country}, before);
  }

  // The groups by street key, then as read; the addresses after them by a counting sort,
  // which keeps the order read within a group and costs one move a row.
  std::vector<std::uint32_t> order(found.size());
  for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  // The group number breaks ties between equal keys. No two pairs are then equal, and the result
  // is the same on each run although std::sort is not stable.
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::make_pair(ranks[found[a][0]], a) < std::make_pair(ranks[found[b][0]], b);
  });
  // The inverse of `order`: if order is 2, 0, 1, then place[2] is 0, place[0] is 1 and place[1] is
  // 2.
  std::vector<std::uint32_t> place(found.size());
  for (std::uint32_t position = 0; position < order.size(); ++position) {
    place[order[position]] = position;
  }
  Groups groups;
  groups.keys.reserve(found.size());
  for (const std::uint32_t g : order) groups.keys.push_back(found[g]);
  groups.starts.assign(found.size() + 1, 0);
  // Counts are entered one slot late, so that the sums below turn them into starts. Groups of 2, 0
  // and 3 addresses give 0, 2, 0, 3 and then 0, 2, 2, 5: group g runs from starts[g] up to, but
  // not including, starts[g + 1]. A group that has only interpolations gets an empty range.
  for (const std::uint32_t g : groupOfAddress) ++groups.starts[place[g] + 1];
  for (std::size_t i = 1; i < groups.starts.size(); ++i) {
    groups.starts[i] += groups.starts[i - 1];
  }
  // The next free slot of each group; a copy, since `starts` itself must stay as it is.
  std::vector<std::size_t> next(groups.starts.begin(), groups.starts.end() - 1);
  std::vector<Address> sorted(addresses_.size());
  for (std::size_t i = 0; i < addresses_.size(); ++i) {
    sorted[next[place[groupOfAddress[i]]]++] = addresses_[i];
  }
  // The starts refer to this new order, so addresses_ must not be reordered while the groups are
  // in use.
  addresses_ = std::move(sorted);
  groups.interpolations.resize(found.size());
  for (std::size_t i = 0; i < interpolations_.size(); ++i) {
    const Interpolation& row = interpolations_[i];
    appendInterpolation(groups.interpolations[place[groupOfInterpolation[i]]],
                        {row.first, row.last, row.step, row.osmId, row.line});
  }
  return groups;
}

// Inserts the grouped rows and returns, for each postcode, the sums of positions and the towns
// from which writePostcodes() derives a position and a name.
IndexWriter::Postcodes IndexWriter::writeAddresses(const std::vector<std::uint32_t>& ranks) {
  // One row for each street of a town: the objects that share street, postcode, town and
  // country, with their numbers and interpolation ways in lists.
  const Groups groups = sortIntoGroups(ranks);
  Statement insert(db_, "INSERT INTO addresses VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Postcodes postcodes;
  std::string numbers;
  std::optional<KnownNumbers> known;
  if (leaveOutKnown_) known.emplace(db_, extract_);
  for (std::size_t g = 0; g < groups.keys.size(); ++g) {
    // Named one by one: a lambda may not capture a structured binding in clang 14.
    const Group& shared = groups.keys[g];
    const std::uint32_t key = shared[0], street = shared[1], postcode = shared[2], town = shared[3],
                        townKeys = shared[4], country = shared[5];
    numbers.clear();
    PostcodeSums group;
    // Once for each group is enough, as its rows share street key and postcode.
    if (known) known->read(pool_.text(key), pool_.text(postcode));
    for (std::size_t row = groups.starts[g]; row < groups.starts[g + 1]; ++row) {
      const Address& a = addresses_[row];
      const std::vector<std::uint32_t>& keys = numberKeys(a.houseNumber);
      // The first key decides for the whole address, even if it has more. The check for an empty
      // list must come first, since front() needs an element.
      if (known && !keys.empty() && known->holds(pool_.text(keys.front()), a.at)) {
        ++counts_.known;
        --counts_.addresses;
        continue;
      }
      // Each key gets an entry of its own with the same displayed number, so an address with two
      // keys also weighs twice in the mean position of its postcode.
      for (const std::uint32_t number : keys) {
        appendNumber(numbers, {pool_.text(number), pool_.text(a.houseNumber), a.osmType, a.osmId,
                               a.at.lat, a.at.lon});
        group.lat += a.at.lat;
        group.lon += a.at.lon;
        ++group.count;
      }
    }
    // Nothing is left to store, for instance when the index already holds each address of the
    // group.
    if (numbers.empty() && groups.interpolations[g].empty()) continue;
    insert.bind(1, extract_)
        .bindStable(2, pool_.text(street))
        .bindStable(3, pool_.text(key))
        .bindStable(4, pool_.text(postcode))
        .bindStable(5, pool_.text(town))
        .bindStable(6, pool_.text(townKeys))
        .bindStable(7, pool_.text(country))
        .bindStable(8, numbers)
        .bindStable(9, groups.interpolations[g])
        .run();
    // Because groups without a number are passed over, each postcode in the result has a count of
    // at least 1 and at least one town.
    if (postcode != TextPool::empty && group.count > 0) {
      PostcodeSums& sums = postcodes[postcode];
      sums.lat += group.lat;
      sums.lon += group.lon;
      sums.count += group.count;
      // A town has a group for each of its streets, so its count grows over several of them.
      const auto named = std::find_if(sums.towns.begin(), sums.towns.end(),
                                      [&](const auto& t) { return t.first == town; });
      if (named != sums.towns.end()) {
        named->second += group.count;
      } else {
        sums.towns.emplace_back(town, group.count);
      }
    }
  }
  return postcodes;
}

// Unlike addresses, streets are not merged: two with the same name and town stay two rows.
void IndexWriter::writeStreets(const std::vector<std::uint32_t>& ranks) {
  // By street key, in the order read within one.
  std::stable_sort(streets_.begin(), streets_.end(),
                   [&](const Street& a, const Street& b) { return ranks[a.key] < ranks[b.key]; });
  Statement insert(db_, "INSERT INTO streets VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Street& row : streets_) {
    insert.bind(1, extract_)
        .bind(2, row.osmId)
        .bindStable(3, pool_.text(row.street))
        .bindStable(4, pool_.text(row.key))
        .bindStable(5, pool_.text(row.town))
        .bindStable(6, pool_.text(row.townKeys))
        .bindStable(7, pool_.text(row.country))
        .bind(8, row.at.lat)
        .bind(9, row.at.lon)
        .run();
  }
}

void IndexWriter::writePois() {
  // By key, so that the rows of one name lie together.
  std::stable_sort(pois_.begin(), pois_.end(), [&](const Poi& a, const Poi& b) {
    // Compared by text, because the ranks cover street keys only.
    return pool_.text(a.key) < pool_.text(b.key);
  });
  Statement insert(db_, "INSERT INTO pois VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  for (const Poi& row : pois_) {
    insert.bind(1, extract_)
        .bind(2, osmTypeName(row.osmType))
        .bind(3, row.osmId)
        .bindStable(4, pool_.text(row.name))
        .bindStable(5, pool_.text(row.key))
        .bindStable(6, pool_.text(row.kind))
        .bindStable(7, pool_.text(row.street))
        .bindStable(8, pool_.text(row.houseNumber))
        .bindStable(9, pool_.text(row.postcode))
        .bindStable(10, pool_.text(row.town))
        .bindStable(11, pool_.text(row.townKeys))
        .bindStable(12, pool_.text(row.country))
        .bind(13, row.at.lat)
        .bind(14, row.at.lon)
        .run();
  }
}

void IndexWriter::writePostcodes(Postcodes postcodes) {
  // The town most of a postcode's addresses name; of towns named as often, the first by name.
  const auto townOf = [&](std::uint32_t postcode) {
    const auto found = postcodes.find(postcode);
    // A postcode known only from its boundary has no addresses to name a town, so its town stays
    // empty.
    if (found == postcodes.end()) return std::string_view();
    const auto& towns = found->second.towns;
    return pool_.text(
        std::max_element(towns.begin(), towns.end(), [&](const auto& a, const auto& b) {
          // With equal counts the later name ranks lower, so the maximum is the earlier one: of
          // "Schaan" and "Vaduz" with 5 each, "Schaan" wins.
          return a.second < b.second ||
                 (a.second == b.second && pool_.text(a.first) > pool_.text(b.first));
        })->first);
  };
  Statement insert(db_, "INSERT INTO postcodes VALUES (?, ?, ?, ?, ?, ?)");
  const auto write = [&](std::uint32_t postcode, std::string_view origin, Position at) {
    insert.bind(1, extract_)
        .bind(2, pool_.text(postcode))
        .bind(3, townOf(postcode))
        .bind(4, origin)
        .bind(5, at.lat)
        .bind(6, at.lon)
        .run();
    ++counts_.postcodes;
  };
  // Boundaries, where mapped, place a postcode better than its addresses do.
  for (const PostcodeArea& area : postcodeAreas_) write(area.postcode, "boundary", area.at);
  std::vector<std::uint32_t> fromAddresses;
  for (const auto& entry : postcodes) {
    const std::uint32_t postcode = entry.first;
    const bool bounded =
        std::any_of(postcodeAreas_.begin(), postcodeAreas_.end(),
                    [&](const PostcodeArea& area) { return area.postcode == postcode; });
    if (!bounded) fromAddresses.push_back(postcode);
  }
  // Sorted by text so that the order of the rows does not depend on that of the map.
  std::sort(fromAddresses.begin(), fromAddresses.end(),
            [&](std::uint32_t a, std::uint32_t b) { return pool_.text(a) < pool_.text(b); });
  for (const std::uint32_t postcode : fromAddresses) {
    const PostcodeSums& sums = postcodes[postcode];
    const auto count = static_cast<double>(sums.count);
    // The mean of the entries: latitudes 47.0 and 47.2 give 47.1. The count is never 0 here, see
    // writeAddresses().
    write(postcode, "addresses", {sums.lat / count, sums.lon / count});
  }
}

void IndexWriter::writeStreetKeys(const std::vector<std::uint32_t>& ranks) {
  // Each key of the rows written, once, in order.
  std::vector<bool> used(pool_.size());
  for (const Address& a : addresses_) used[a.key] = true;
  for (const Interpolation& row : interpolations_) used[row.key] = true;
  for (const Street& row : streets_) used[row.key] = true;
  std::vector<std::uint32_t> keys;
  for (std::uint32_t key = 0; key < used.size(); ++key) {
    if (used[key]) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(),
            [&](std::uint32_t a, std::uint32_t b) { return ranks[a] < ranks[b]; });
  // Extracts share this table and its primary key is the key itself, so a key that another extract
  // brought is passed over instead of failing the build.
  Statement insert(db_, "INSERT OR IGNORE INTO street_keys VALUES (?, ?)");
  for (const std::uint32_t key : keys) {
    insert.bind(1, pool_.text(key)).bind(2, std::string_view(reversed(pool_.text(key)))).run();
  }
}

// The order matters. Towns are looked up with the street key, so streets come first; both steps
// can make new keys, so the ranks follow them. The postcodes need the sums that writeAddresses()
// returns. The caller must have passed in all rows by now, and leaveOutKnown() takes effect only
// if called before.
ExtractCounts IndexWriter::write() {
  assignStreets();
  assignTowns();
  const std::vector<std::uint32_t> ranks = streetKeyRanks();
  writePostcodes(writeAddresses(ranks));
  writeStreets(ranks);
  writePois();
  writeStreetKeys(ranks);
  return counts_;
}

}  // namespace pelsund
