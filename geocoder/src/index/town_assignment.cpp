#include "index/town_assignment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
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

constexpr std::size_t noPlace = std::numeric_limits<std::size_t>::max();

// Cells of the lending addresses, in degrees: about two kilometres north to south.
constexpr double lenderCellDegrees = 0.02;
constexpr double metresPerDegree = 6371000 * std::numbers::pi / 180;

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

// The places in cells of about five kilometres, for the nearest one to a point.
class TownAssignment::PlaceGrid {
 public:
  explicit PlaceGrid(const std::vector<TownPlace>& places) : places_(places) {
    for (std::size_t i = 0; i < places_.size(); ++i) {
      cells_[cellKey(cellOf(places_[i].at.lat, cellDegrees), cellOf(places_[i].at.lon, cellDegrees))]
          .push_back(i);
    }
  }

  /// The index of the nearest place of at most `maxRank` within `reach` metres, or `noPlace`.
  std::size_t nearest(Position at, int maxRank, double reach) const {
    const std::int64_t row = cellOf(at.lat, cellDegrees), column = cellOf(at.lon, cellDegrees);
    // The narrower side of a cell here: east to west.
    const double cellMetres = distanceMetres(at.lat, 0, at.lat, cellDegrees);
    const int rings = static_cast<int>(reach / cellMetres) + 1;
    std::size_t best = noPlace;
    double bestDistance = reach;
    for (int ring = 0; ring <= rings; ++ring) {
      // Whatever lies in this ring of cells or beyond is farther than what was found.
      if (best != noPlace && bestDistance <= (ring - 1) * cellMetres) break;
      for (int dy = -ring; dy <= ring; ++dy) {
        // Only the cells on the ring's edge: the inner ones were visited before.
        const int step = std::abs(dy) == ring ? 1 : 2 * ring;
        for (int dx = -ring; dx <= ring; dx += step) {
          const auto cell = cells_.find(cellKey(row + dy, column + dx));
          if (cell == cells_.end()) continue;
          for (const std::size_t i : cell->second) {
            const TownPlace& place = places_[i];
            if (place.rank > maxRank) continue;
            const double d = distanceMetres(at.lat, at.lon, place.at.lat, place.at.lon);
            if (d < bestDistance) {
              bestDistance = d;
              best = i;
            }
          }
        }
      }
    }
    return best;
  }

 private:
  static constexpr double cellDegrees = 0.05;
  static std::int64_t cellKey(std::int64_t row, std::int64_t column) {
    return row * 100000 + column;
  }
  const std::vector<TownPlace>& places_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> cells_;
};

TownAssignment::TownAssignment(TextPool& pool, std::vector<TownPlace> places)
    : pool_(pool), places_(std::move(places)), grid_(std::make_unique<PlaceGrid>(places_)) {}

TownAssignment::~TownAssignment() = default;

void TownAssignment::lend(std::uint32_t streetKey, std::uint32_t town, Position at) {
  if (town == TextPool::empty) return;
  lenders_.push_back({streetKey, cellOf(at.lat, lenderCellDegrees),
                      cellOf(at.lon, lenderCellDegrees), town, at});
  lendersSorted_ = false;
}

std::uint32_t TownAssignment::lentTown(std::uint32_t streetKey, Position at) {
  const auto order = [](const Lender& a, const Lender& b) {
    return std::tie(a.streetKey, a.row, a.column) < std::tie(b.streetKey, b.row, b.column);
  };
  if (!lendersSorted_) {
    // Stable: of lenders equally near, the first read wins.
    std::stable_sort(lenders_.begin(), lenders_.end(), order);
    lendersSorted_ = true;
  }
  const std::int32_t row = cellOf(at.lat, lenderCellDegrees);
  const std::int32_t column = cellOf(at.lon, lenderCellDegrees);
  const auto rows = static_cast<std::int32_t>(
      std::ceil(sameStreetReach / metresPerDegree / lenderCellDegrees));
  const double cosine = std::max(std::cos(at.lat * std::numbers::pi / 180), 0.01);
  const auto columns = static_cast<std::int32_t>(
      std::ceil(sameStreetReach / (metresPerDegree * cosine) / lenderCellDegrees));
  const Lender* best = nullptr;
  double reach = sameStreetReach;
  for (std::int32_t r = row - rows; r <= row + rows; ++r) {
    const Lender from{streetKey, r, column - columns, 0, {}};
    const Lender to{streetKey, r, column + columns, 0, {}};
    const auto end = std::upper_bound(lenders_.begin(), lenders_.end(), to, order);
    for (auto it = std::lower_bound(lenders_.begin(), lenders_.end(), from, order); it != end;
         ++it) {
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

TownAssignment::Assigned TownAssignment::assign(std::uint32_t streetKey, std::uint32_t town,
                                                Position at) {
  if (town == TextPool::empty) town = lentTown(streetKey, at);
  const std::size_t municipality = grid_->nearest(at, townRank, townReach);
  const std::size_t near =
      grid_->nearest(at, std::numeric_limits<int>::max(), nearbyPlaceReach);
  const auto known = answers_.find({town, municipality, near});
  if (known != answers_.end()) return known->second;
  std::uint32_t shown = town;
  if (shown == TextPool::empty && municipality != noPlace) shown = places_[municipality].name;
  std::string keys = "|";
  addKey(keys, placeKeyOf(shown));
  for (const std::size_t place : {municipality, near}) {
    if (place == noPlace) continue;
    addKey(keys, places_[place].key);
    addKey(keys, places_[place].keyDe);
  }
  const Assigned assigned{shown, pool_.id(keys)};
  answers_.emplace(std::make_tuple(town, municipality, near), assigned);
  return assigned;
}

}  // namespace pelsund
