#include "builder/extract_reader.h"

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/index/id_set.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/thread/queue.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "address/keys.h"
#include "builder/extract_reading.h"
#include "builder/needed_nodes.h"
#include "builder/sorted_ids.h"
#include "builder/spill_file.h"
#include "builder/text_pool.h"
#include "data_error.h"
#include "index/geo.h"
#include "settings/number_reading.h"

namespace pelsund {
namespace {

// The relations' member ways: few, so a sorted list.
using IdSet = osmium::index::IdSetSmall<osmium::unsigned_object_id_type>;
using AreaManager = osmium::area::MultipolygonManager<osmium::area::Assembler>;

constexpr std::uint64_t progressEvery = 1 << 16;
// The index reads no object's version, time, changeset or user, so libosmium decodes none.
constexpr auto noMetadata = osmium::io::read_meta::no;
// The buffers the third pass's locator may read ahead of the collector: enough to ride out a
// wait for a core on a busy machine, each a block of the extract (some megabytes decoded).
constexpr std::size_t locatedAhead = 16;

// The kinds of place, the most important first; the index is the place's rank less one.
constexpr const char* placeKinds[] = {"city",    "town",    "village",       "hamlet",
                                      "suburb",  "quarter", "neighbourhood", "isolated_dwelling",
                                      "locality"};

int placeRank(const char* place) {
  for (std::size_t i = 0; i < std::size(placeKinds); ++i) {
    if (std::strcmp(place, placeKinds[i]) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

// The tags pelsund reads, found in one pass over an object's tags rather than one search for
// each; null where the object does not have them.
struct KnownTags {
  const char* houseNumber = nullptr;
  const char* street = nullptr;
  const char* addrPlace = nullptr;
  const char* postcode = nullptr;
  const char* city = nullptr;
  const char* country = nullptr;
  const char* interpolation = nullptr;
  const char* highway = nullptr;
  const char* name = nullptr;
  const char* nameDe = nullptr;
  const char* place = nullptr;
  const char* population = nullptr;
  const char* boundary = nullptr;
  const char* postalCode = nullptr;
  const char* adminLevel = nullptr;
  const char* countryCode = nullptr;  // ISO3166-1
  // What kind of point of interest an object is: the first of these keys it has.
  const char* poiKey = nullptr;
  const char* poiValue = nullptr;

  explicit KnownTags(const osmium::TagList& tags) {
    for (const osmium::Tag& tag : tags) {
      const char* key = tag.key();
      // The value is found past the key's end, so only for keys that are wanted.
      const auto take = [&](const char* known, const char*& field) {
        if (key[0] != known[0] || std::strcmp(key, known) != 0) return false;
        field = tag.value();
        return true;
      };
      const auto kind = [&](const char* known) {
        if (poiKey != nullptr || std::strcmp(key, known) != 0) return false;
        poiKey = known;
        poiValue = tag.value();
        return true;
      };
      // By the first letter, so that most keys are passed over after one comparison.
      switch (key[0]) {
        case 'a':
          if (std::strncmp(key, "addr:", 5) != 0) {
            take("admin_level", adminLevel) || kind("amenity");
            break;
          }
          key += 5;
          take("housenumber", houseNumber) || take("street", street) || take("place", addrPlace) ||
              take("postcode", postcode) || take("city", city) || take("country", country) ||
              take("interpolation", interpolation);
          break;
        case 'b':
          take("boundary", boundary) || kind("building");
          break;
        case 'c':
          kind("craft");
          break;
        case 'h':
          take("highway", highway) || kind("healthcare");
          break;
        case 'l':
          kind("leisure");
          break;
        case 'o':
          kind("office");
          break;
        case 's':
          kind("shop");
          break;
        case 't':
          kind("tourism");
          break;
        case 'I':
          take("ISO3166-1", countryCode) || take("ISO3166-1:alpha2", countryCode);
          break;
        case 'n':
          take("name", name) || take("name:de", nameDe);
          break;
        case 'p':
          take("place", place) || take("population", population) || take("postal_code", postalCode);
          break;
        default:
          break;
      }
    }
  }

  // An address, whether or not its street is tagged.
  bool isAddress() const { return houseNumber != nullptr; }
  bool isStreet() const { return highway != nullptr && name != nullptr; }
  // A named amenity, shop, office, tourism, craft, healthcare or leisure object or building.
  bool isPoi() const {
    return name != nullptr && poiKey != nullptr &&
           (std::strcmp(poiKey, "building") != 0 || std::strcmp(poiValue, "no") != 0);
  }
  bool isInterpolation() const { return interpolation != nullptr; }
  bool isPostcodeArea() const {
    return boundary != nullptr && std::strcmp(boundary, "postal_code") == 0;
  }
  // The admin_level of an administrative area that gives towns or a country, else 0.
  int townAreaLevel() const {
    if (boundary == nullptr || std::strcmp(boundary, "administrative") != 0 ||
        adminLevel == nullptr) {
      return 0;
    }
    const auto level = readNumber(std::string_view(adminLevel), 2, 10);
    if (!level) return 0;
    if (level.value == 2) return countryCode != nullptr ? 2 : 0;
    return level.value >= 6 && name != nullptr ? level.value : 0;
  }
};

// Whether a way is written or assembled into an area: only those need their nodes' locations.
bool wanted(const osmium::Way& way, const KnownTags& tags, const IdSet& memberWays) {
  return tags.isAddress() || tags.isStreet() || tags.isInterpolation() || tags.isPoi() ||
         memberWays.get_binary_search(way.positive_id());
}

// A tag's value, empty where the object does not have it.
const char* text(const char* value) { return value != nullptr ? value : ""; }

// The street names of associatedStreet relations, by their house members' type and id.
class AssociatedStreets {
 public:
  void add(const osmium::Relation& relation) {
    const char* type = relation.tags()["type"];
    const char* name = relation.tags()["name"];
    if (type == nullptr || std::strcmp(type, "associatedStreet") != 0 || name == nullptr) return;
    for (const osmium::RelationMember& member : relation.members()) {
      if (std::strcmp(member.role(), "street") == 0) continue;
      if (member.type() == osmium::item_type::node || member.type() == osmium::item_type::way) {
        streets_.try_emplace(keyOf(member.type(), member.positive_ref()), name);
      }
    }
  }
  /// The street of the house `id` of `type`, empty where it has none.
  std::string_view of(osmium::item_type type, osmium::unsigned_object_id_type id) const {
    if (streets_.empty()) return {};
    const auto found = streets_.find(keyOf(type, id));
    return found != streets_.end() ? std::string_view(found->second) : std::string_view();
  }

 private:
  static std::uint64_t keyOf(osmium::item_type type, osmium::unsigned_object_id_type id) {
    return id << 1 | (type == osmium::item_type::way ? 1 : 0);
  }
  std::unordered_map<std::uint64_t, std::string> streets_;
};

osmium::TagsFilter areaFilter() {
  osmium::TagsFilter filter{false};
  filter.add_rule(true, osmium::TagMatcher{"addr:housenumber"});
  filter.add_rule(true, osmium::TagMatcher{"boundary", "postal_code"});
  filter.add_rule(true, osmium::TagMatcher{"boundary", "administrative"});
  return filter;
}

// An address; `associated` is the street of its associatedStreet relation, if any.
AddressRow addressOf(const KnownTags& tags, char type, std::int64_t id, Position at,
                     std::string_view associated = {}) {
  AddressRow row;
  row.osmType = type;
  row.osmId = id;
  row.street = tags.street != nullptr ? std::string_view(tags.street)
               : !associated.empty()  ? associated
                                      : std::string_view(text(tags.addrPlace));
  row.hamlet = text(tags.addrPlace);
  row.houseNumber = text(tags.houseNumber);
  row.postcode = text(tags.postcode);
  row.town = text(tags.city);
  row.country = text(tags.country);
  row.at = at;
  return row;
}

PoiRow poiOf(const KnownTags& tags, char type, std::int64_t id, Position at) {
  PoiRow row;
  row.osmType = type;
  row.osmId = id;
  row.name = tags.name;
  row.kind = tags.poiKey;
  row.value = tags.poiValue;
  row.street = text(tags.street);
  row.houseNumber = text(tags.houseNumber);
  row.postcode = text(tags.postcode);
  row.town = text(tags.city);
  row.country = text(tags.country);
  row.at = at;
  return row;
}

Position positionOf(const osmium::Location& location) { return {location.lat(), location.lon()}; }

// Whether a location places anything: exactly 0,0 is where a node given no position lands,
// not a place in the Gulf of Guinea.
bool placed(const osmium::Location& location) {
  return location.valid() && (location.x() != 0 || location.y() != 0);
}

std::vector<Position> lineOf(const osmium::NodeRefList& nodes) {
  std::vector<Position> line;
  for (const osmium::NodeRef& node : nodes) {
    if (node.location().valid()) line.push_back(positionOf(node.location()));
  }
  return line;
}

// Twice the signed area of the rings and their centroid weighted by it, in degrees relative to
// the first corner: coordinates near each other lose no precision to their large common part.
struct RingSums {
  std::optional<Position> origin;
  double area2 = 0;
  double lat = 0;
  double lon = 0;
  void add(const std::vector<Position>& ring, double sign) {
    if (ring.empty()) return;
    if (!origin) origin = ring.front();
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      const double alat = ring[i].lat - origin->lat, alon = ring[i].lon - origin->lon;
      const double blat = ring[i + 1].lat - origin->lat, blon = ring[i + 1].lon - origin->lon;
      const double cross = alon * blat - blon * alat;
      area2 += sign * cross;
      lon += sign * (alon + blon) * cross;
      lat += sign * (alat + blat) * cross;
    }
  }
};

Position meanOf(const std::vector<Position>& points) {
  Position mean;
  for (const Position& p : points) {
    mean.lat += p.lat / static_cast<double>(points.size());
    mean.lon += p.lon / static_cast<double>(points.size());
  }
  return mean;
}

// The centroid of a polygon; the mean of its corners when it has no area.
Position centroidOf(const RingSums& sums, const std::vector<Position>& corners) {
  if (!sums.origin || std::abs(sums.area2) < 1e-18) return meanOf(corners);
  // The sums are signed the same way as the area, so the rings' orientation does not matter.
  return {sums.origin->lat + sums.lat / (3 * sums.area2),
          sums.origin->lon + sums.lon / (3 * sums.area2)};
}

// The point halfway along a line.
Position middleOf(const std::vector<Position>& line) {
  double length = 0;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    length += distanceMetres(line[i].lat, line[i].lon, line[i + 1].lat, line[i + 1].lon);
  }
  double left = length / 2;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const double step = distanceMetres(line[i].lat, line[i].lon, line[i + 1].lat, line[i + 1].lon);
    if (step >= left && step > 0) {
      const double f = left / step;
      return {line[i].lat + f * (line[i + 1].lat - line[i].lat),
              line[i].lon + f * (line[i + 1].lon - line[i].lon)};
    }
    left -= step;
  }
  return line.front();
}

// What an interpolation way needs to know about its ends, its texts in a pool: a country has
// millions of ends, most of them of a few thousand streets and towns.
struct NumberedEnd {
  long number = -1;  // none where the end has no number (yet)
  std::uint32_t street = TextPool::empty;
  std::uint32_t postcode = TextPool::empty;
  std::uint32_t town = TextPool::empty;
};

long interpolationStep(const char* kind) {
  if (std::strcmp(kind, "odd") == 0 || std::strcmp(kind, "even") == 0) return 2;
  if (std::strcmp(kind, "all") == 0) return 1;
  const auto step = readNumber(std::string_view(kind), 1L, std::numeric_limits<long>::max());
  return step ? step.value : 0;
}

// The locations of the wanted ways' nodes, read chunk by chunk of the needed nodes: between
// readings, those found so far wait in a spill file in the order of the ways' nodes, read and
// written anew by each reading; the last reading completes the ways. The first reading also
// writes down the ways' node ids, so that the readings between need no ways. With one chunk,
// no file.
class WayLocations {
 public:
  WayLocations(NeededNodes& nodes, const BuildLimits& limits, std::size_t chunks)
      : nodes_(nodes), limits_(limits), chunks_(chunks) {}

  /// Starts the reading of a chunk, the first and the last of them or neither.
  void start(bool first, bool last) {
    first_ = first;
    last_ = last;
    if (!first) {
      std::swap(found_, finding_);
      found_->flush();
      reader_.emplace(*found_, 0, found_->size(), ioBytes);
    }
    if (last) return;
    if (first && chunks_ > 2) refs_ = spillFile();
    if (finding_) {
      finding_->clear();
    } else {
      finding_ = spillFile();
    }
  }

  /// Gives the nodes of wanted `way` the locations found so far. A node that has none keeps
  /// the one the way itself carries for it, if any: an extract with locations on its ways may
  /// leave out the nodes without tags.
  void fill(osmium::Way& way) {
    for (osmium::NodeRef& node : way.nodes()) {
      if (refs_ && first_) {
        const std::uint64_t id = node.positive_ref();
        refs_->append(&id, sizeof id);
      }
      const osmium::Location found = next(node.positive_ref());
      node.set_location(placed(found)             ? found
                        : placed(node.location()) ? node.location()
                                                  : osmium::Location{});
    }
  }

  /// For a reading between the first and the last, which reads no ways: adds the chunk's
  /// locations to those of the ways' nodes that the first reading wrote down.
  void fillWrittenDown() {
    refs_->flush();
    SpillReader<std::uint64_t> refs(*refs_, 0, refs_->size(), ioBytes);
    for (std::uint64_t id = 0; refs.next(id);) next(id);
  }

 private:
  static constexpr std::size_t ioBytes = std::size_t{1} << 16;

  std::unique_ptr<SpillFile> spillFile() {
    const std::string name = limits_.spillPrefix + ".way-nodes-" + std::to_string(files_++);
    return std::make_unique<SpillFile>(name, *limits_.seam, ioBytes);
  }

  // The location of the next way node, node `id`: the chunk's, else the one found before.
  osmium::Location next(std::uint64_t id) {
    osmium::Location at = nodes_.locationOf(id);
    if (!first_) {
      osmium::Location before;
      if (!reader_->next(before)) throw DataError("the way locations' spill file ends early");
      if (!at.valid()) at = before;
    }
    if (!last_) finding_->append(&at, sizeof at);
    return at;
  }

  NeededNodes& nodes_;
  const BuildLimits& limits_;
  std::size_t chunks_;
  bool first_ = true;
  bool last_ = true;
  int files_ = 0;
  std::unique_ptr<SpillFile> refs_;     // the ids of the wanted ways' nodes, in their order
  std::unique_ptr<SpillFile> found_;    // read by this reading
  std::unique_ptr<SpillFile> finding_;  // written by it
  std::optional<SpillReader<osmium::Location>> reader_;
};

// The first reading of the third pass where there are several: keeps the chunk's locations,
// adds them to the wanted ways' and notes whether the node ids ascend.
class ChunkReading : public osmium::handler::Handler {
 public:
  ChunkReading(NeededNodes& nodes, WayLocations& ways, const IdSet& memberWays)
      : nodes_(nodes), ways_(ways), memberWays_(memberWays) {}
  void node(const osmium::Node& node) {
    const auto id = node.positive_id();
    if (nodes_seen_ && id <= last_) ascending_ = false;
    nodes_seen_ = true;
    last_ = id;
    nodes_.note(id, node.location());
  }
  void way(osmium::Way& way) {
    if (wanted(way, KnownTags(way.tags()), memberWays_)) ways_.fill(way);
  }
  /// Whether each node's id was above the one before.
  bool ascending() const { return ascending_; }

 private:
  NeededNodes& nodes_;
  WayLocations& ways_;
  const IdSet& memberWays_;
  bool nodes_seen_ = false;
  bool ascending_ = true;
  osmium::unsigned_object_id_type last_ = 0;
};

// The third pass, or its last reading, before the `Collector` sees a buffer: keeps the
// locations of wanted nodes and gives them to wanted ways.
class Locating : public osmium::handler::Handler {
 public:
  Locating(NeededNodes& nodes, WayLocations& ways, const IdSet& memberWays)
      : nodes_(nodes), ways_(ways), memberWays_(memberWays) {}
  void node(const osmium::Node& node) { nodes_.note(node.positive_id(), node.location()); }
  void way(osmium::Way& way) {
    if (wanted(way, KnownTags(way.tags()), memberWays_)) ways_.fill(way);
  }

 private:
  NeededNodes& nodes_;
  WayLocations& ways_;
  const IdSet& memberWays_;
};

// The third pass, or its last reading, after `Locating`: writes addresses, places, streets and
// interpolations, and gives the relations' ways to the area assembler.
class Collector : public osmium::handler::Handler {
 public:
  Collector(IndexWriter& writer, const IdSet& memberWays, const SortedIds& interpolationEnds,
            const AssociatedStreets& associated)
      : writer_(writer),
        memberWays_(memberWays),
        associated_(associated),
        interpolationEnds_(interpolationEnds),
        ends_(interpolationEnds.size()) {}

  void node(const osmium::Node& node) {
    const auto id = node.positive_id();
    if (!placed(node.location()) || node.tags().empty()) return;
    const KnownTags tags(node.tags());
    if (tags.houseNumber != nullptr) {
      if (const auto end = interpolationEnds_.find(id, endHint_)) {
        if (tags.street == nullptr) writer_.expectStreetless();
        const long number = houseNumberBase(tags.houseNumber);
        // The first of a repeated id counts.
        if (number >= 0 && ends_[*end].number < 0) {
          ends_[*end] = {number, endTexts_.id(text(tags.street)), endTexts_.id(text(tags.postcode)),
                         endTexts_.id(text(tags.city))};
        }
      }
    }
    const Position at = positionOf(node.location());
    if (tags.isAddress()) {
      writer_.address(
          addressOf(tags, 'n', node.id(), at, associated_.of(osmium::item_type::node, id)));
    }
    if (tags.isPoi()) writer_.poi(poiOf(tags, 'n', node.id(), at));
    if (tags.place != nullptr && tags.name != nullptr && placeRank(tags.place) > 0) {
      PlaceRow row;
      row.osmId = node.id();
      row.name = tags.name;
      row.nameDe = text(tags.nameDe);
      row.place = tags.place;
      row.rank = placeRank(tags.place);
      const auto population = readNumber(std::string_view(text(tags.population)), 0LL,
                                         std::numeric_limits<long long>::max());
      row.population = population ? population.value : 0;
      row.at = at;
      writer_.place(row);
    }
  }

  void way(const osmium::Way& way) {
    const KnownTags tags(way.tags());
    if (!wanted(way, tags, memberWays_)) return;
    if (tags.isAddress() || tags.isPoi()) {
      const std::vector<Position> corners = lineOf(way.nodes());
      if (corners.empty()) return;
      RingSums sums;
      if (way.is_closed()) sums.add(corners, 1);
      const Position at = centroidOf(sums, corners);
      if (tags.isAddress()) {
        writer_.address(addressOf(tags, 'w', way.id(), at,
                                  associated_.of(osmium::item_type::way, way.positive_id())));
      }
      if (tags.isPoi()) writer_.poi(poiOf(tags, 'w', way.id(), at));
    }
    if (tags.isStreet()) {
      const std::vector<Position> line = lineOf(way.nodes());
      if (!line.empty()) writer_.street(way.id(), tags.name, middleOf(line), line);
    }
    if (tags.isInterpolation()) interpolation(way, tags);
  }

 private:
  // The numbered end at node `id`, null where it has no number.
  const NumberedEnd* endOf(osmium::unsigned_object_id_type id) const {
    std::size_t hint = 0;
    const auto end = interpolationEnds_.find(id, hint);
    return end && ends_[*end].number >= 0 ? &ends_[*end] : nullptr;
  }

  void interpolation(const osmium::Way& way, const KnownTags& tags) {
    if (way.nodes().size() < 2) return;
    const NumberedEnd* first = endOf(way.nodes().front().positive_ref());
    const NumberedEnd* last = endOf(way.nodes().back().positive_ref());
    const long step = interpolationStep(tags.interpolation);
    if (first == nullptr || last == nullptr || step == 0) return;
    InterpolationRow row;
    row.osmId = way.id();
    row.line = lineOf(way.nodes());
    row.first = first->number;
    row.last = last->number;
    if (row.first > row.last) {
      std::swap(row.first, row.last);
      std::reverse(row.line.begin(), row.line.end());
    }
    // Where neither the way nor its end names the street, the relation or the nearest does.
    row.street = tags.street != nullptr ? std::string_view(tags.street)
                 : first->street != TextPool::empty
                     ? endTexts_.text(first->street)
                     : associated_.of(osmium::item_type::way, way.positive_id());
    row.postcode = endTexts_.text(first->postcode);
    row.town = endTexts_.text(first->town);
    row.step = step;
    writer_.interpolation(row);
  }

  IndexWriter& writer_;
  const IdSet& memberWays_;
  const AssociatedStreets& associated_;
  const SortedIds& interpolationEnds_;
  std::vector<NumberedEnd> ends_;  // by the place of the node's id in `interpolationEnds_`
  TextPool endTexts_;
  std::size_t endHint_ = 0;
};

// Passes to the multipolygon assembler only the ways of the relations it collected: it would
// assemble an area of every closed way with an address too, which the collector places itself.
template <typename AreaHandler>
class RelationWays : public osmium::handler::Handler {
 public:
  RelationWays(AreaHandler& handler, const IdSet& ways) : handler_(handler), ways_(ways) {}
  void way(const osmium::Way& way) {
    if (ways_.get_binary_search(way.positive_id())) handler_.way(way);
  }
  void flush() { handler_.flush(); }

 private:
  AreaHandler& handler_;
  const IdSet& ways_;
};

void writeArea(const osmium::Area& area, IndexWriter& writer) {
  if (area.from_way()) return;  // closed ways are placed by the collector
  RingSums sums;
  std::vector<Position> corners;
  std::vector<std::vector<Position>> rings;
  for (const osmium::OuterRing& outer : area.outer_rings()) {
    rings.push_back(lineOf(outer));
    sums.add(rings.back(), 1);
    corners.insert(corners.end(), rings.back().begin(), rings.back().end());
    for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
      rings.push_back(lineOf(inner));
      sums.add(rings.back(), -1);
    }
  }
  if (corners.empty()) return;
  const Position at = centroidOf(sums, corners);
  const KnownTags tags(area.tags());
  if (tags.isAddress()) writer.address(addressOf(tags, 'r', area.orig_id(), at));
  AreaRow row;
  row.at = at;
  if (tags.isPostcodeArea()) {
    row.postcode = tags.postalCode != nullptr ? tags.postalCode : text(tags.postcode);
  } else if ((row.level = tags.townAreaLevel()) != 0) {
    row.name = text(tags.name);
    row.country = text(tags.countryCode);
  } else {
    return;
  }
  row.rings = std::move(rings);
  writer.area(row);
}

class Counter {
 public:
  Counter(const ReadProgress& progress, int pass, const char* phase)
      : progress_(progress), pass_(pass), phase_(phase) {
    progress_(pass_, phase_, 0);
  }
  void count(std::uint64_t objects) {
    objects_ += objects;
    if (objects_ / progressEvery != (objects_ - objects) / progressEvery) {
      progress_(pass_, phase_, objects_);
    }
  }

 private:
  const ReadProgress& progress_;
  int pass_;
  const char* phase_;
  std::uint64_t objects_ = 0;
};

std::int64_t readAll(const std::string& path, IndexWriter& writer, const BuildLimits& limits,
                     const ReadProgress& progress, const ObjectProblem& problem) {
  // Each pass reads the extract anew; the objects left out are told after the first.
  std::vector<std::pair<std::uint64_t, std::string>> shown;
  std::uint64_t skipped = 0;
  PbfFindings findings;
  AreaManager areas{osmium::area::Assembler::config_type{}, areaFilter()};
  IdSet memberWays;
  AssociatedStreets associated;
  {
    Counter counter(progress, 1, "relations");
    ExtractReading reading(path, findings, osmium::osm_entity_bits::relation);
    osmium::io::Reader reader{reading.file(), reading.kinds(), noMetadata};
    while (osmium::memory::Buffer buffer = reader.read()) {
      for (const osmium::Relation& relation : buffer.select<osmium::Relation>()) {
        counter.count(1);
        associated.add(relation);
        if (!areas.new_relation(relation)) continue;
        for (const osmium::RelationMember& member : relation.members()) {
          if (member.type() == osmium::item_type::way) memberWays.set(member.positive_ref());
        }
        areas.relation(relation);
      }
    }
    reader.close();
    skipped = reading.finish(shown);
    for (const auto& [line, what] : shown) problem(line, what);
  }
  areas.prepare_for_lookup();
  memberWays.sort_unique();

  NeededNodes neededNodes(limits);
  SortedIds interpolationEnds;
  {
    Counter counter(progress, 2, "ways");
    ExtractReading reading(path, findings, osmium::osm_entity_bits::way);
    osmium::io::Reader reader{reading.file(), reading.kinds(), noMetadata};
    while (osmium::memory::Buffer buffer = reader.read()) {
      for (const osmium::Way& way : buffer.select<osmium::Way>()) {
        counter.count(1);
        const KnownTags tags(way.tags());
        if (!wanted(way, tags, memberWays)) continue;
        // Nodes come before ways in the third pass, so only addressed ways need the street
        // lines kept from its start; interpolations are known by their ends' nodes.
        if (tags.isAddress() && tags.street == nullptr && tags.addrPlace == nullptr) {
          writer.expectStreetless();
        }
        for (const osmium::NodeRef& node : way.nodes()) neededNodes.add(node.positive_ref());
        if (tags.isInterpolation() && !way.nodes().empty()) {
          interpolationEnds.add(way.nodes().front().positive_ref());
          interpolationEnds.add(way.nodes().back().positive_ref());
        }
      }
    }
    reader.close();
    reading.finish(shown);
  }
  interpolationEnds.seal();
  // The interpolations' ends are held through the third pass beside the node locations, and
  // their share pays for them: a country has millions.
  const std::size_t chunks =
      neededNodes.seal(interpolationEnds.size() * (sizeof(std::uint64_t) + sizeof(NumberedEnd)));

  // Where the nodes come sorted by id, as downloaded extracts do, a reading between the first
  // and the last stops after its chunk's last node.
  bool ascending = false;
  WayLocations wayLocations(neededNodes, limits, chunks);
  for (std::size_t chunk = 0; chunk + 1 < chunks; ++chunk) {
    if (chunk > 0) neededNodes.load(chunk);
    wayLocations.start(chunk == 0, false);
    const std::string phase = (chunk == 0 ? "nodes and ways, part " : "nodes, part ") +
                              std::to_string(chunk + 1) + " of " + std::to_string(chunks);
    Counter counter(progress, 3, phase.c_str());
    if (chunk == 0) {
      ChunkReading chunkReading(neededNodes, wayLocations, memberWays);
      ExtractReading reading(path, findings,
                             osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
      osmium::io::Reader reader{reading.file(), reading.kinds(), noMetadata};
      while (osmium::memory::Buffer buffer = reader.read()) {
        counter.count(static_cast<std::uint64_t>(std::distance(buffer.begin(), buffer.end())));
        osmium::apply(buffer, chunkReading);
      }
      reader.close();
      reading.finish(shown);
      ascending = chunkReading.ascending();
      continue;
    }
    const std::uint64_t lastNeeded = neededNodes.lastId();
    ExtractReading reading(path, findings, osmium::osm_entity_bits::node);
    osmium::io::Reader reader{reading.file(), reading.kinds(), noMetadata};
    bool past = false;
    while (!past) {
      const osmium::memory::Buffer buffer = reader.read();
      if (!buffer) break;
      counter.count(static_cast<std::uint64_t>(std::distance(buffer.begin(), buffer.end())));
      for (const osmium::Node& node : buffer.select<osmium::Node>()) {
        if (ascending && node.positive_id() > lastNeeded) {
          past = true;
          break;
        }
        neededNodes.note(node.positive_id(), node.location());
      }
    }
    reader.close();
    reading.finish(shown);
    wayLocations.fillWrittenDown();
  }
  if (chunks > 1) neededNodes.load(chunks - 1);
  wayLocations.start(chunks == 1, true);
  const std::string phase = chunks == 1 ? std::string("nodes and ways")
                                        : "nodes and ways, part " + std::to_string(chunks) +
                                              " of " + std::to_string(chunks);
  Counter counter(progress, 3, phase.c_str());
  Locating locating(neededNodes, wayLocations, memberWays);
  Collector collector(writer, memberWays, interpolationEnds, associated);
  ExtractReading reading(path, findings,
                         osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
  osmium::io::Reader reader{reading.file(), reading.kinds(), noMetadata};
  auto& areaHandler = areas.handler([&writer](osmium::memory::Buffer&& buffer) {
    for (const osmium::Area& area : buffer.select<osmium::Area>()) writeArea(area, writer);
  });
  RelationWays relationWays(areaHandler, memberWays);
  const auto collect = [&](const osmium::memory::Buffer& buffer) {
    counter.count(static_cast<std::uint64_t>(std::distance(buffer.begin(), buffer.end())));
    osmium::apply(buffer, collector, relationWays);
  };
  if (chunks > 1) {
    // The way locations' spill files are read, and on this thread only.
    while (osmium::memory::Buffer buffer = reader.read()) {
      osmium::apply(buffer, locating);
      collect(buffer);
    }
  } else {
    // The search for each node among the needed ones takes about as long as the collecting:
    // a thread of its own reads and locates, some buffers ahead, in the order read.
    osmium::thread::Queue<osmium::memory::Buffer> located{locatedAhead, "located"};
    std::atomic<bool> stop{false};
    auto locator = std::async(std::launch::async, [&] {
      try {
        while (!stop) {
          osmium::memory::Buffer buffer = reader.read();
          if (!buffer) break;
          osmium::apply(buffer, locating);
          located.push(std::move(buffer));
        }
      } catch (...) {
        located.push(osmium::memory::Buffer{});  // the end, so that the collecting stops
        throw;
      }
      located.push(osmium::memory::Buffer{});
    });
    // Where the collecting fails, the locator must not wait for room in the queue.
    const struct Stop {
      std::atomic<bool>& stop;
      osmium::thread::Queue<osmium::memory::Buffer>& located;
      ~Stop() {
        stop = true;
        located.shutdown();
      }
    } stopping{stop, located};
    while (true) {
      osmium::memory::Buffer buffer;
      located.wait_and_pop(buffer);
      if (!buffer) break;
      collect(buffer);
    }
    locator.get();
  }
  relationWays.flush();
  reader.close();
  reading.finish(shown);
  return static_cast<std::int64_t>(skipped);
}

}  // namespace

std::int64_t readExtract(const std::string& path, IndexWriter& writer, const BuildLimits& limits,
                         const ReadProgress& progress, const ObjectProblem& problem) {
  try {
    return readAll(path, writer, limits, progress, problem);
  } catch (const DataError&) {
    throw;
  } catch (const std::exception& error) {
    throw DataError("cannot read " + path + ": " + error.what());
  }
}

}  // namespace pelsund
