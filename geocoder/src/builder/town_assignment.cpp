#include "builder/town_assignment.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <numeric>
#include <thread>
#include <utility>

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
// The administrative levels people write as a town: the municipality (8 in DE, AT, CH and LI),
// the district above it (Kreis, Bezirk) and the parts below (Ortsteil).
constexpr int municipalityLevel = 8;
constexpr int highestKeyedLevel = 6;
constexpr int lowestKeyedLevel = 10;

constexpr std::size_t noPlace = std::numeric_limits<std::size_t>::max();

// Objects are given their places by a thread for each core, in parts of this many; fewer
// objects than two parts are found on the caller's thread.
constexpr std::size_t objectsPerPart = 4096;

// Where the areas are read from their spill file, the objects of a batch are asked about in
// strips of latitude this tall, so that neighbours ask one after the other and each thread reads
// each band a few times a batch rather than once for each object.
constexpr double askingStripDegrees = 0.05;

// Cells of the lending addresses, in degrees: about two kilometres north to south.
constexpr double lenderCellDegrees = 0.02;

// The cores this process may run on, which taskset or a container may make fewer than the
// machine's.
std::size_t usableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::int32_t cellOf(double degrees, double cellDegrees) {
  return static_cast<std::int32_t>(std::floor(degrees / cellDegrees));
}

void addKey(std::string& keys, std::string_view key) {
  if (key.empty()) return;
  const std::string between = '|' + std::string(key) + '|';
  if (keys.find(between) != std::string::npos) return;
  keys += key;
  keys += '|';
}

}  // namespace

// The places in a dense grid of cells over their bounding box, for the nearest one to a point.
class TownAssignment::PlaceGrid {
 public:
  explicit PlaceGrid(const std::vector<TownPlace>& places) : places_(places) {
    if (places_.empty()) return;
    double south = places_[0].at.lat, north = south, west = places_[0].at.lon, east = west;
    for (const TownPlace& place : places_) {
      south = std::min(south, place.at.lat);
      north = std::max(north, place.at.lat);
      west = std::min(west, place.at.lon);
      east = std::max(east, place.at.lon);
    }
    // Cells of about five kilometres, larger where that would make too many for the memory.
    cellDegrees_ = std::max(minimumCellDegrees, std::sqrt((north - south) * (east - west) /
                                                          static_cast<double>(maximumCells)));
    south_ = std::floor(south / cellDegrees_);
    west_ = std::floor(west / cellDegrees_);
    rows_ = cellOf(north, south_) + 1;
    columns_ = cellOf(east, west_) + 1;
    // Counting sort: starts_ holds each cell's first entry in byCell_.
    starts_.assign(static_cast<std::size_t>(rows_ * columns_) + 1, 0);
    for (const TownPlace& place : places_) ++starts_[cellIndex(place.at) + 1];
    for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    byCell_.resize(places_.size());
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < places_.size(); ++i) {
      byCell_[filled[cellIndex(places_[i].at)]++] = static_cast<std::uint32_t>(i);
    }
  }

  /// The index of the nearest place of at most `maxRank` within `reach` metres, or `noPlace`.
  /// `cosine` is that of the latitude of `at`: distances are measured on the plane that
  /// touches the sphere there, close enough over the reach of a town.
  std::size_t nearest(Position at, double cosine, int maxRank, double reach) const {
    if (places_.empty()) return noPlace;
    const std::int64_t row = cellOf(at.lat, south_), column = cellOf(at.lon, west_);
    // The narrower side of a cell here: east to west.
    const double cellMetres = cellDegrees_ * cosine * metresPerDegree;
    const int rings = static_cast<int>(reach / cellMetres) + 1;
    std::size_t best = noPlace;
    double bestDistance = reach;
    for (int ring = 0; ring <= rings; ++ring) {
      // Whatever lies in this ring of cells or beyond is farther than what was found.
      if (best != noPlace && bestDistance <= (ring - 1) * cellMetres) break;
      for (std::int64_t r = row - ring; r <= row + ring; ++r) {
        if (r < 0 || r >= rows_) continue;
        // Only the cells on the ring's edge: the inner ones were visited before.
        const std::int64_t step = r == row - ring || r == row + ring ? 1 : 2 * ring;
        for (std::int64_t c = column - ring; c <= column + ring; c += step) {
          if (c < 0 || c >= columns_) continue;
          const auto cell = static_cast<std::size_t>(r * columns_ + c);
          for (std::uint32_t i = starts_[cell]; i < starts_[cell + 1]; ++i) {
            const TownPlace& place = places_[byCell_[i]];
            if (place.rank > maxRank) continue;
            const double x = (place.at.lon - at.lon) * cosine, y = place.at.lat - at.lat;
            const double d = std::sqrt(x * x + y * y) * metresPerDegree;
            if (d < bestDistance || (d == bestDistance && best != noPlace && byCell_[i] < best)) {
              bestDistance = d;
              best = byCell_[i];
            }
          }
        }
      }
    }
    return best;
  }

 private:
  static constexpr double minimumCellDegrees = 0.05;
  static constexpr double maximumCells = 4e6;

  std::int64_t cellOf(double degrees, double origin) const {
    return static_cast<std::int64_t>(std::floor(degrees / cellDegrees_) - origin);
  }
  std::size_t cellIndex(Position at) const {
    return static_cast<std::size_t>(cellOf(at.lat, south_) * columns_ + cellOf(at.lon, west_));
  }

  const std::vector<TownPlace>& places_;
  double cellDegrees_ = minimumCellDegrees;
  double south_ = 0, west_ = 0;  // in cells
  std::int64_t rows_ = 0, columns_ = 0;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> byCell_;
};

TownAssignment::TownAssignment(TextPool& pool, std::vector<TownPlace> places,
                               std::vector<TownArea> areas, AreaIndex areaIndex)
    : pool_(pool),
      places_(std::move(places)),
      areas_(std::move(areas)),
      areaIndex_(std::move(areaIndex)),
      grid_(std::make_unique<PlaceGrid>(places_)) {}

TownAssignment::~TownAssignment() = default;

void TownAssignment::lend(std::uint32_t streetKey, std::uint32_t town, Position at) {
  if (town == TextPool::empty) return;
  lenders_.push_back(
      {lenderCell(streetKey, cellOf(at.lat, lenderCellDegrees), cellOf(at.lon, lenderCellDegrees)),
       town, at});
}

std::uint64_t TownAssignment::lenderCell(std::uint32_t streetKey, std::int32_t row,
                                         std::int32_t column) {
  // Rows and columns of cells this size span less than 16 bits each on the whole globe.
  const auto part = [](std::int32_t index) {
    return static_cast<std::uint64_t>(static_cast<std::uint16_t>(index + 32768));
  };
  return std::uint64_t{streetKey} << 32 | part(row) << 16 | part(column);
}

std::uint32_t TownAssignment::lentTown(const std::vector<Lender>& lenders, std::uint32_t streetKey,
                                       Position at) {
  const std::int32_t row = cellOf(at.lat, lenderCellDegrees);
  const std::int32_t column = cellOf(at.lon, lenderCellDegrees);
  const auto rows =
      static_cast<std::int32_t>(std::ceil(sameStreetReach / metresPerDegree / lenderCellDegrees));
  const double cosine = std::max(std::cos(at.lat * std::numbers::pi / 180), 0.01);
  const auto columns = static_cast<std::int32_t>(
      std::ceil(sameStreetReach / (metresPerDegree * cosine) / lenderCellDegrees));
  const Lender* best = nullptr;
  double reach = sameStreetReach;
  for (std::int32_t r = row - rows; r <= row + rows; ++r) {
    const auto byCell = [](const Lender& lender, std::uint64_t cell) { return lender.cell < cell; };
    const auto end = std::lower_bound(lenders.begin(), lenders.end(),
                                      lenderCell(streetKey, r, column + columns) + 1, byCell);
    for (auto it = std::lower_bound(lenders.begin(), lenders.end(),
                                    lenderCell(streetKey, r, column - columns), byCell);
         it != end; ++it) {
      const double d = distanceMetres(at.lat, at.lon, it->at.lat, it->at.lon);
      if (d < reach) {
        reach = d;
        best = &*it;
      }
    }
  }
  return best != nullptr ? best->town : TextPool::empty;
}

const std::string& TownAssignment::placeKeyOf(std::uint32_t town) {
  if (town >= placeKeys_.size()) {
    placeKeys_.resize(pool_.size());
    placeKeyKnown_.resize(pool_.size());
  }
  if (!placeKeyKnown_[town]) {
    placeKeys_[town] = placeKey(pool_.text(town));
    placeKeyKnown_[town] = true;
  }
  return placeKeys_[town];
}

TownAssignment::Found TownAssignment::find(const Located& object,
                                           const std::vector<Lender>& lenders,
                                           AreaIndex::Reader& areas) const {
  const double cosine = std::max(std::cos(object.at.lat * std::numbers::pi / 180), 0.01);
  Found found{
      object.town == TextPool::empty ? lentTown(lenders, object.streetKey, object.at) : object.town,
      object.hamlet,
      grid_->nearest(object.at, cosine, townRank, townReach),
      grid_->nearest(object.at, cosine, std::numeric_limits<int>::max(), nearbyPlaceReach),
      {}};
  areas.containing(object.at, found.areas);
  return found;
}

std::uint32_t TownAssignment::shownTown(const Found& found) const {
  if (found.town != TextPool::empty) return found.town;
  for (const std::uint32_t area : found.areas) {
    if (areas_[area].level == municipalityLevel) return areas_[area].name;
  }
  return found.municipality != noPlace ? places_[found.municipality].name : TextPool::empty;
}

std::string TownAssignment::townKeys(const Found& found, std::uint32_t shown) {
  std::string keys = "|";
  addKey(keys, placeKeyOf(shown));
  if (found.hamlet != TextPool::empty) addKey(keys, placeKeyOf(found.hamlet));
  for (const std::uint32_t area : found.areas) {
    const TownArea& a = areas_[area];
    if (a.level >= highestKeyedLevel && a.level <= lowestKeyedLevel) addKey(keys, a.key);
  }
  for (const std::size_t place : {found.municipality, found.near}) {
    if (place == noPlace) continue;
    addKey(keys, places_[place].key);
    addKey(keys, places_[place].keyDe);
  }
  return keys;
}

std::uint32_t TownAssignment::fromAreas(const std::vector<std::uint32_t>& areas,
                                        std::uint32_t TownArea::*field) const {
  for (const std::uint32_t area : areas) {
    if (areas_[area].*field != TextPool::empty) return areas_[area].*field;
  }
  return TextPool::empty;
}

TownAssignment::Pending::~Pending() {
  // Dropped before what its parts read: the job skips the parts not taken and waits for those
  // running.
  job_.reset();
}

std::vector<std::uint32_t> TownAssignment::askingOrder(const std::vector<Located>& objects) const {
  std::vector<std::uint32_t> order(objects.size());
  std::iota(order.begin(), order.end(), 0);
  if (!areaIndex_.spilled()) return order;
  // In strips of latitude, west to east in each.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(objects.size());
  for (std::uint32_t i = 0; i < objects.size(); ++i) {
    const Position at = objects[i].at;
    const auto strip = static_cast<std::uint64_t>(
        std::clamp((at.lat + 90) / askingStripDegrees, 0.0, 180 / askingStripDegrees));
    const auto east = static_cast<std::uint64_t>(std::clamp(at.lon + 180, 0.0, 360.0) * 1e7);
    keyed[i] = {strip << 32 | east, i};
  }
  std::sort(keyed.begin(), keyed.end());
  for (std::uint32_t i = 0; i < objects.size(); ++i) order[i] = keyed[i].second;
  return order;
}

std::unique_ptr<TownAssignment::Pending> TownAssignment::locate(std::vector<Located> objects) {
  auto pending = std::make_unique<Pending>();
  pending->objects_ = std::move(objects);
  pending->lenders_ = std::move(lenders_);
  lenders_ = {};
  // Stable: of lenders equally near, the first lent wins.
  std::stable_sort(pending->lenders_.begin(), pending->lenders_.end(),
                   [](const Lender& a, const Lender& b) { return a.cell < b.cell; });
  const std::size_t size = pending->objects_.size();
  pending->found_.resize(size);
  pending->order_ = askingOrder(pending->objects_);
  Pending& p = *pending;
  const auto findAll = [this, &p](std::size_t first, std::size_t last) {
    AreaIndex::Reader areas(areaIndex_);
    for (std::size_t k = first; k < last; ++k) {
      const std::uint32_t i = p.order_[k];
      p.found_[i] = find(p.objects_[i], p.lenders_, areas);
    }
  };
  if (size < 2 * objectsPerPart) {
    findAll(0, size);
    return pending;
  }
  if (!threads_) threads_ = std::make_unique<WorkerPool>(usableCores());
  pending->threads_ = threads_.get();
  pending->job_ = threads_->run(size, objectsPerPart, findAll);
  return pending;
}

std::vector<TownAssignment::Assigned> TownAssignment::assign(Pending& pending) {
  if (pending.job_) {
    const std::shared_ptr<WorkerPool::Job> job = std::move(pending.job_);
    pending.threads_->wait(*job);
  }
  const std::vector<Located>& objects = pending.objects_;
  std::vector<Found>& found = pending.found_;
  std::vector<Assigned> assigned;
  assigned.reserve(objects.size());
  std::map<Found, Assigned> answers;
  Assigned answer{};
  // The same town, places and areas give the same answer; neighbours mostly share theirs.
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i == 0 || found[i] != found[i - 1]) {
      if (const auto known = answers.find(found[i]); known != answers.end()) {
        answer = known->second;
      } else {
        const std::uint32_t shown = shownTown(found[i]);
        answer = {shown, pool_.id(townKeys(found[i], shown)),
                  fromAreas(found[i].areas, &TownArea::country),
                  fromAreas(found[i].areas, &TownArea::postcode)};
        answers.emplace(found[i], answer);
      }
    }
    // What the object carries itself outranks what its areas say.
    const Located& object = objects[i];
    Assigned own = answer;
    if (object.country != TextPool::empty) own.country = object.country;
    if (object.postcode != TextPool::empty) own.postcode = object.postcode;
    assigned.push_back(own);
  }
  return assigned;
}

std::vector<TownAssignment::Assigned> TownAssignment::assign(const std::vector<Located>& objects) {
  const std::unique_ptr<Pending> pending = locate(objects);
  return assign(*pending);
}

}  // namespace pelsund
