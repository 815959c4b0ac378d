#include "builder/index_writer.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "address/char_folding.h"
#include "address/keys.h"
#include "builder/town_seeks.h"
#include "data_error.h"
#include "index/address_numbers.h"
#include "index/geo.h"

namespace pelsund {
namespace {

constexpr std::uint32_t unknown = std::numeric_limits<std::uint32_t>::max();

// The objects given their towns and written at once: enough to keep the threads of the town
// assignment busy, few enough to take some tens of megabytes.
constexpr std::size_t objectsPerBatch = std::size_t{1} << 18;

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

// The keys of the house number `value` into `keys`, each once: "12;12" is one number.
void distinctNumberKeys(std::string_view value, std::vector<std::string>& keys) {
  houseNumberKeys(value, keys);
  for (std::size_t i = 1; i < keys.size();) {
    if (std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), keys[i]) !=
        keys.begin() + static_cast<std::ptrdiff_t>(i)) {
      keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// The numbers other extracts hold for a street and postcode, each by its key and position.
class KnownNumbers {
 public:
  KnownNumbers(Database& db, std::int64_t extract)
      : select_(db,
                "SELECT numbers FROM addresses WHERE street_key = ? AND postcode = ? AND "
                "extract != ?") {
    select_.bind(3, extract);
  }

  /// Reads those of `streetKey` and `postcode` for the questions that follow.
  void read(std::string_view streetKey, std::string_view postcode) {
    known_.clear();
    select_.bind(1, streetKey).bind(2, postcode);
    while (select_.step()) {
      forEachNumber(select_.text(0), "", [&](const NumberEntry& entry) {
        known_[std::string(entry.numberKey)].push_back({entry.lat, entry.lon});
      });
    }
  }
  /// Whether the number keyed `key` is known within 50 m of `at`.
  bool holds(std::string_view key, Position at) const {
    // By the number first: a street of many numbers in both would cost the product of them.
    const auto found = known_.find(key);
    return found != known_.end() &&
           std::any_of(found->second.begin(), found->second.end(), [&](const Position& known) {
             return distanceMetres(known.lat, known.lon, at.lat, at.lon) <= 50;
           });
  }

 private:
  Statement select_;
  std::map<std::string, std::vector<Position>, std::less<>> known_;
};

}  // namespace

IndexWriter::IndexWriter(Database& db, std::int64_t extract, const BuildLimits& limits)
    : db_(db),
      extract_(extract),
      insertPlace_(db, "INSERT INTO places VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      recordTexts_(limits.objectShare() / 32, limits.spillPrefix + ".record-texts", limits.seam),
      addresses_(limits.objectShare() / 16 * 7, limits.spillPrefix + ".addresses", limits.seam,
                 {&ranks_}),
      streetlessAddresses_(limits.objectShare() / 32 * 3, limits.spillPrefix + ".streetless",
                           limits.seam),
      lines_(limits.objectShare() / 16, limits.spillPrefix + ".lines", limits.seam),
      interpolations_(limits.objectShare() / 16, limits.spillPrefix + ".interpolations",
                      limits.seam, {&ranks_}),
      streets_(limits.objectShare() / 16, limits.spillPrefix + ".streets", limits.seam, {&ranks_}),
      pois_(limits.objectShare() / 16, limits.spillPrefix + ".pois", limits.seam, {&ranks_}),
      poisByName_(limits.objectShare() / 16, limits.spillPrefix + ".pois-by-name", limits.seam,
                  {&pool_}),
      areaIndex_(limits.objectShare() / 16, limits.spillPrefix + ".areas", limits.seam) {}

void IndexWriter::KeyRanks::rank() const {
  // The empty key too: that of the points of interest without a street.
  std::vector<std::uint32_t> keys{TextPool::empty};
  for (const std::uint32_t key : writer_.streetKeys_) {
    if (key != unknown) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const TextPool& pool = writer_.pool_;
  std::sort(keys.begin(), keys.end(),
            [&](std::uint32_t a, std::uint32_t b) { return pool.text(a) < pool.text(b); });
  ranks_.assign(pool.size(), unranked);
  for (std::uint32_t rank = 0; rank < keys.size(); ++rank) ranks_[keys[rank]] = rank;
}

std::uint32_t IndexWriter::keyOf(std::uint32_t text, std::vector<std::uint32_t>& keys,
                                 std::string (*makeKey)(std::string_view)) {
  if (text >= keys.size()) keys.resize(pool_.size(), unknown);
  if (keys[text] == unknown) keys[text] = pool_.id(makeKey(pool_.text(text)));
  return keys[text];
}

std::uint32_t IndexWriter::keyOfStreet(std::string_view name) {
  return keyOf(pool_.id(name, recentStreet_), streetKeys_, streetKey);
}

std::uint32_t IndexWriter::nextSeq() {
  if (seq_ == std::numeric_limits<std::uint32_t>::max()) {
    throw DataError("too many objects in one extract: more than 4294967295");
  }
  return seq_++;
}

void IndexWriter::address(const AddressRow& row) {
  const std::uint32_t key = keyOfStreet(row.street);
  if (key == TextPool::empty && !row.street.empty()) return;
  const Address a{row.osmId,
                  row.at,
                  nextSeq(),
                  pool_.id(row.street, recentStreet_),
                  key,
                  pool_.id(row.hamlet),
                  keyOf(pool_.id(row.postcode, recentPostcode_), postcodeKeys_, postcodeKey),
                  pool_.id(row.town, recentTown_),
                  pool_.id(row.country, recentCountry_),
                  TextPool::empty,
                  RecordText(row.houseNumber, recordTexts_),
                  row.osmType};
  // Counted once it has a street.
  if (row.street.empty()) {
    streetless_ = true;
    streetlessAddresses_.add(a);
  } else {
    addresses_.add(a);
    ++counts_.addresses;
  }
}

void IndexWriter::interpolation(const InterpolationRow& row) {
  const std::uint32_t key = keyOfStreet(row.street);
  if ((key == TextPool::empty && !row.street.empty()) || row.line.size() < 2) return;
  const Interpolation kept{row.osmId,
                           row.line.front(),
                           row.first,
                           row.last,
                           row.step,
                           lines_.add(lineText(row.line)),
                           nextSeq(),
                           pool_.id(row.street),
                           key,
                           pool_.id(postcodeKey(row.postcode)),
                           pool_.id(row.town),
                           pool_.id(row.country),
                           TextPool::empty};
  if (row.street.empty()) {
    streetless_ = true;
    streetlessInterpolations_.push_back(kept);
  } else {
    interpolations_.add(kept);
    ++counts_.interpolations;
  }
}

void IndexWriter::street(std::int64_t osmId, std::string_view name, Position at,
                         const std::vector<Position>& line) {
  const std::uint32_t key = keyOfStreet(name);
  if (key == TextPool::empty || line.empty()) return;
  if (streetless_) streetLines_.add(pool_.id(name, recentStreet_), line);
  streets_.add({osmId, at, line.front(), line.back(), nextSeq(), pool_.id(name), key,
                TextPool::empty, TextPool::empty, TextPool::empty});
  ++counts_.streets;
}

void IndexWriter::place(const PlaceRow& row) {
  const std::string key = placeKey(row.name), keyDe = placeKey(row.nameDe);
  // A row for each key it is found by, so that a lookup seeks one column.
  const auto insert = [&](const std::string& found) {
    insertPlace_.bind(1, extract_)
        .bind(2, osmTypeName(row.osmType))
        .bind(3, row.osmId)
        .bind(4, row.name)
        .bind(5, row.nameDe)
        .bind(6, std::string_view(found))
        .bind(7, row.place)
        .bind(8, static_cast<std::int64_t>(row.rank))
        .bind(9, row.population)
        .bind(10, row.at.lat)
        .bind(11, row.at.lon)
        .run();
  };
  insert(key);
  if (!keyDe.empty() && keyDe != key) insert(keyDe);
  places_.push_back({pool_.id(row.name), key, keyDe, row.rank, row.at});
  ++counts_.places;
}

void IndexWriter::poi(const PoiRow& row) {
  const std::uint32_t key = pool_.id(streetKey(row.name));
  if (key == TextPool::empty) return;
  pois_.add({row.osmId, row.at, nextSeq(), key,
             pool_.id(std::string(row.kind) + '=' + std::string(row.value)), pool_.id(row.street),
             keyOf(pool_.id(row.postcode, recentPostcode_), postcodeKeys_, postcodeKey),
             pool_.id(row.town), pool_.id(row.country), TextPool::empty,
             row.street.empty() ? TextPool::empty : keyOfStreet(row.street),
             RecordText(row.name, recordTexts_), RecordText(row.houseNumber, recordTexts_),
             row.osmType});
  ++counts_.pois;
}

void IndexWriter::area(const AreaRow& row) {
  TownArea area;
  if (row.level == 0) {
    area.postcode = pool_.id(postcodeKey(row.postcode));
    if (area.postcode == TextPool::empty) return;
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

void IndexWriter::assignStreets() {
  if (!streetless_) return;
  streetLines_.prepare();
  while (const Address* found = streetlessAddresses_.next()) {
    Address a = *found;
    a.street = streetLines_.of(a.at);
    if (a.street == NearestStreet::none) continue;
    a.key = keyOf(a.street, streetKeys_, streetKey);
    addresses_.add(a);
    ++counts_.addresses;
  }
  for (Interpolation& row : streetlessInterpolations_) {
    row.street = streetLines_.of(row.start);
    if (row.street == NearestStreet::none) continue;
    row.key = keyOf(row.street, streetKeys_, streetKey);
    interpolations_.add(row);
    ++counts_.interpolations;
  }
  streetlessInterpolations_ = {};
}

struct IndexWriter::Inserts {
  explicit Inserts(Database& db)
      : address(db, "INSERT INTO addresses VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        street(db, "INSERT INTO streets VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        streetKey(db, "INSERT OR IGNORE INTO street_keys(key) VALUES (?)") {}
  Statement address;
  Statement street;
  Statement streetKey;
  std::optional<KnownNumbers> known;
};

void IndexWriter::Batch::append(Batch&& later) {
  const auto move = [](auto& to, auto& from) {
    if (to.empty()) {
      to = std::move(from);
    } else {
      to.insert(to.end(), from.begin(), from.end());
    }
  };
  move(addresses, later.addresses);
  move(interpolations, later.interpolations);
  move(streets, later.streets);
  move(pois, later.pois);
}

void IndexWriter::writeByStreetKey(Postcodes& postcodes) {
  areaIndex_.prepare();
  TownAssignment towns(pool_, std::move(places_), std::move(areas_), std::move(areaIndex_));
  Inserts inserts(db_);
  if (leaveOutKnown_) inserts.known.emplace(db_, extract_);
  const Address* address = addresses_.next();
  const Interpolation* interpolation = interpolations_.next();
  const Street* street = streets_.next();
  const Poi* poi = pois_.next();
  Batch batch;
  // One batch is written while the towns of the next are found on the assignment's threads;
  // the rows go in the same order as if one followed the other.
  struct Located {
    Batch objects;
    std::unique_ptr<TownAssignment::Pending> towns;
  };
  std::optional<Located> located;
  const auto writeLocated = [&] {
    if (!located) return;
    Batch& objects = located->objects;
    takeTowns(towns.assign(*located->towns), objects);
    located->towns.reset();
    writeAddresses(objects, inserts, postcodes);
    writeStreets(objects, inserts);
    writeStreetKeys(objects, inserts);
    for (const Poi& row : objects.pois) poisByName_.add(row);
    located.reset();
  };
  const auto flush = [&](Batch& objects) {
    if (objects.size() == 0) return;
    std::unique_ptr<TownAssignment::Pending> pending = locateTowns(towns, objects);
    writeLocated();
    located.emplace(Located{std::move(objects), std::move(pending)});
    objects = {};
  };
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  while (true) {
    // The first key of those next in line, and all objects of it.
    std::uint32_t rank = none;
    if (address) rank = std::min(rank, ranks_(address->key));
    if (interpolation) rank = std::min(rank, ranks_(interpolation->key));
    if (street) rank = std::min(rank, ranks_(street->key));
    if (poi) rank = std::min(rank, ranks_(poi->streetKey));
    if (rank == none) break;
    // Taken in the order read. A key of more objects than a batch holds (one street name
    // throughout a country, or a register made to exhaust the build) is written in slices of
    // that order, each given its towns by the addresses in it, so that memory holds per street
    // too; its rows then hold each slice's numbers apart.
    Batch key;
    while (true) {
      const std::uint32_t next =
          std::min({address && ranks_(address->key) == rank ? address->seq : none,
                    interpolation && ranks_(interpolation->key) == rank ? interpolation->seq : none,
                    street && ranks_(street->key) == rank ? street->seq : none,
                    poi && ranks_(poi->streetKey) == rank ? poi->seq : none});
      if (next == none) break;
      if (address && address->seq == next && ranks_(address->key) == rank) {
        key.addresses.push_back(*address);
        address = addresses_.next();
      } else if (interpolation && interpolation->seq == next &&
                 ranks_(interpolation->key) == rank) {
        key.interpolations.push_back(*interpolation);
        interpolation = interpolations_.next();
      } else if (street && street->seq == next && ranks_(street->key) == rank) {
        key.streets.push_back(*street);
        street = streets_.next();
      } else {
        key.pois.push_back(*poi);
        poi = pois_.next();
      }
      if (key.size() >= objectsPerBatch) {
        flush(batch);
        flush(key);
      }
    }
    batch.append(std::move(key));
    if (batch.size() >= objectsPerBatch) flush(batch);
  }
  flush(batch);
  writeLocated();
}

std::unique_ptr<TownAssignment::Pending> IndexWriter::locateTowns(TownAssignment& towns,
                                                                  const Batch& batch) {
  towns.forgetLenders();
  for (const Address& a : batch.addresses) towns.lend(a.key, a.town, a.at);
  std::vector<TownAssignment::Located> objects;
  objects.reserve(batch.size());
  for (const Address& a : batch.addresses) {
    objects.push_back({a.key, a.town, a.at, a.country, a.postcode, a.hamlet});
  }
  for (const Interpolation& row : batch.interpolations) {
    objects.push_back({row.key, row.town, row.start, row.country, row.postcode});
  }
  for (const Street& row : batch.streets) objects.push_back({row.key, row.town, row.at});
  for (const Poi& row : batch.pois) {
    objects.push_back({row.streetKey, row.town, row.at, row.country, row.postcode});
  }
  return towns.locate(std::move(objects));
}

void IndexWriter::takeTowns(const std::vector<TownAssignment::Assigned>& assigned, Batch& batch) {
  auto next = assigned.begin();
  const auto take = [&](auto& row) {
    row.town = next->town;
    row.townKeys = next->keys;
    row.country = next->country;
    if constexpr (requires { row.postcode; }) row.postcode = next->postcode;
    ++next;
  };
  for (Address& a : batch.addresses) take(a);
  for (Interpolation& row : batch.interpolations) take(row);
  for (Street& row : batch.streets) take(row);
  for (Poi& row : batch.pois) take(row);
}

IndexWriter::Groups IndexWriter::sortIntoGroups(Batch& batch) {
  // Groups are numbered in the order first read; a row mostly belongs to the group of the row
  // before, which then needs no lookup.
  struct GroupHash {
    std::size_t operator()(const Group& g) const {
      std::size_t hash = 0;
      for (const std::uint32_t part : g) hash = hash * 1000003 ^ part;
      return hash;
    }
  };
  std::unordered_map<Group, std::uint32_t, GroupHash> numbers;
  std::vector<Group> found;
  const auto number = [&](const Group& group, std::uint32_t before) {
    if (before < found.size() && found[before] == group) return before;
    const auto [known, added] =
        numbers.try_emplace(group, static_cast<std::uint32_t>(found.size()));
    if (added) found.push_back(group);
    return known->second;
  };
  std::vector<Address>& addresses = batch.addresses;
  std::vector<std::uint32_t> groupOfAddress(addresses.size());
  std::uint32_t before = 0;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const Address& a = addresses[i];
    before = groupOfAddress[i] =
        number({a.key, a.street, a.postcode, a.town, a.townKeys, a.country}, before);
  }
  std::vector<std::uint32_t> groupOfInterpolation(batch.interpolations.size());
  for (std::size_t i = 0; i < batch.interpolations.size(); ++i) {
    const Interpolation& row = batch.interpolations[i];
    before = groupOfInterpolation[i] =
        number({row.key, row.street, row.postcode, row.town, row.townKeys, row.country}, before);
  }

  // The groups by street key, then as read; the addresses after them by a counting sort,
  // which keeps the order read within a group and costs one move a row.
  std::vector<std::uint32_t> order(found.size());
  for (std::uint32_t g = 0; g < order.size(); ++g) order[g] = g;
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::make_pair(ranks_(found[a][0]), a) < std::make_pair(ranks_(found[b][0]), b);
  });
  std::vector<std::uint32_t> place(found.size());
  for (std::uint32_t position = 0; position < order.size(); ++position) {
    place[order[position]] = position;
  }
  Groups groups;
  groups.keys.reserve(found.size());
  for (const std::uint32_t g : order) groups.keys.push_back(found[g]);
  groups.starts.assign(found.size() + 1, 0);
  for (const std::uint32_t g : groupOfAddress) ++groups.starts[place[g] + 1];
  for (std::size_t i = 1; i < groups.starts.size(); ++i) {
    groups.starts[i] += groups.starts[i - 1];
  }
  std::vector<std::size_t> next(groups.starts.begin(), groups.starts.end() - 1);
  std::vector<Address> sorted(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    sorted[next[place[groupOfAddress[i]]]++] = addresses[i];
  }
  addresses = std::move(sorted);
  groups.interpolations.resize(found.size());
  std::string line;
  for (std::size_t i = 0; i < batch.interpolations.size(); ++i) {
    const Interpolation& row = batch.interpolations[i];
    lines_.read(row.line, line);
    appendInterpolation(groups.interpolations[place[groupOfInterpolation[i]]],
                        {row.first, row.last, row.step, row.osmId, line});
  }
  return groups;
}

void IndexWriter::writeAddresses(Batch& batch, Inserts& inserts, Postcodes& postcodes) {
  // One row for each street of a town: the objects that share street, postcode, town and
  // country, with their numbers and interpolation ways in lists.
  const Groups groups = sortIntoGroups(batch);
  std::optional<KnownNumbers>& known = inserts.known;
  std::string numbers, spilled;
  std::vector<std::string> keys;
  for (std::size_t g = 0; g < groups.keys.size(); ++g) {
    // Named one by one: a lambda may not capture a structured binding in clang 14.
    const Group& shared = groups.keys[g];
    const std::uint32_t key = shared[0], street = shared[1], postcode = shared[2], town = shared[3],
                        townKeys = shared[4], country = shared[5];
    numbers.clear();
    PostcodeSums group;
    if (known) known->read(pool_.text(key), pool_.text(postcode));
    for (std::size_t row = groups.starts[g]; row < groups.starts[g + 1]; ++row) {
      const Address& a = batch.addresses[row];
      const std::string_view houseNumber = a.houseNumber.text(recordTexts_, spilled);
      distinctNumberKeys(houseNumber, keys);
      if (known && !keys.empty() && known->holds(keys.front(), a.at)) {
        ++counts_.known;
        --counts_.addresses;
        continue;
      }
      for (const std::string& number : keys) {
        appendNumber(numbers, {number, houseNumber, a.osmType, a.osmId, a.at.lat, a.at.lon});
        group.lat += a.at.lat;
        group.lon += a.at.lon;
        ++group.count;
      }
    }
    if (numbers.empty() && groups.interpolations[g].empty()) continue;
    inserts.address.bind(1, extract_)
        .bindStable(2, pool_.text(street))
        .bindStable(3, pool_.text(key))
        .bindStable(4, pool_.text(postcode))
        .bindStable(5, pool_.text(town))
        .bindStable(6, pool_.text(townKeys))
        .bindStable(7, pool_.text(country))
        .bindStable(8, numbers)
        .bindStable(9, groups.interpolations[g])
        .run();
    if (postcode != TextPool::empty && group.count > 0) {
      PostcodeSums& sums = postcodes[postcode];
      sums.lat += group.lat;
      sums.lon += group.lon;
      sums.count += group.count;
      const auto named = std::find_if(sums.towns.begin(), sums.towns.end(),
                                      [&](const auto& t) { return t.first == town; });
      if (named != sums.towns.end()) {
        named->second += group.count;
      } else {
        sums.towns.emplace_back(town, group.count);
      }
    }
  }
}

void IndexWriter::writeStreets(const Batch& batch, Inserts& inserts) {
  const auto endsText = [](const Street& row) {
    std::string text;
    for (const Position& at : {row.start, row.end}) {
      if (!text.empty()) text += ' ';
      appendDegrees(text, at.lat);
      text += ' ';
      appendDegrees(text, at.lon);
    }
    return text;
  };
  // By street key, in the order read within one: as they came.
  for (const Street& row : batch.streets) {
    inserts.street.bind(1, extract_)
        .bind(2, row.osmId)
        .bindStable(3, pool_.text(row.street))
        .bindStable(4, pool_.text(row.key))
        .bindStable(5, pool_.text(row.town))
        .bindStable(6, pool_.text(row.townKeys))
        .bindStable(7, pool_.text(row.country))
        .bind(8, row.at.lat)
        .bind(9, row.at.lon)
        .bind(10, std::string_view(endsText(row)))
        .run();
  }
}

void IndexWriter::writeStreetKeys(const Batch& batch, Inserts& inserts) {
  // Each key of the rows written, once, in order.
  std::vector<std::uint32_t> keys;
  for (const Address& a : batch.addresses) keys.push_back(a.key);
  for (const Interpolation& row : batch.interpolations) keys.push_back(row.key);
  for (const Street& row : batch.streets) keys.push_back(row.key);
  std::sort(keys.begin(), keys.end(),
            [&](std::uint32_t a, std::uint32_t b) { return ranks_(a) < ranks_(b); });
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (const std::uint32_t key : keys) {
    inserts.streetKey.bind(1, pool_.text(key)).run();
  }
}

void IndexWriter::writePois() {
  Statement insert(db_, "INSERT INTO pois VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  std::string spilledName, spilledNumber;
  while (const Poi* row = poisByName_.next()) {
    insert.bind(1, extract_)
        .bind(2, osmTypeName(row->osmType))
        .bind(3, row->osmId)
        .bindStable(4, row->name.text(recordTexts_, spilledName))
        .bindStable(5, pool_.text(row->key))
        .bindStable(6, pool_.text(row->kind))
        .bindStable(7, pool_.text(row->street))
        .bindStable(8, row->houseNumber.text(recordTexts_, spilledNumber))
        .bindStable(9, pool_.text(row->postcode))
        .bindStable(10, pool_.text(row->town))
        .bindStable(11, pool_.text(row->townKeys))
        .bindStable(12, pool_.text(row->country))
        .bind(13, row->at.lat)
        .bind(14, row->at.lon)
        .run();
  }
}

void IndexWriter::writePostcodes(Postcodes postcodes) {
  // The town most of a postcode's addresses name; of towns named as often, the first by name.
  const auto townOf = [&](std::uint32_t postcode) {
    const auto found = postcodes.find(postcode);
    if (found == postcodes.end()) return std::string_view();
    const auto& towns = found->second.towns;
    return pool_.text(
        std::max_element(towns.begin(), towns.end(), [&](const auto& a, const auto& b) {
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
  std::sort(fromAddresses.begin(), fromAddresses.end(),
            [&](std::uint32_t a, std::uint32_t b) { return pool_.text(a) < pool_.text(b); });
  for (const std::uint32_t postcode : fromAddresses) {
    const PostcodeSums& sums = postcodes[postcode];
    const auto count = static_cast<double>(sums.count);
    write(postcode, "addresses", {sums.lat / count, sums.lon / count});
  }
}

ExtractCounts IndexWriter::write() {
  TownSeeks seeks(db_);
  assignStreets();
  Postcodes postcodes;
  writeByStreetKey(postcodes);
  writePostcodes(std::move(postcodes));
  writePois();
  seeks.add();
  return counts_;
}

}  // namespace pelsund
