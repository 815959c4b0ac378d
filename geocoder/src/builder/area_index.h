#pragma once

#include <cstdint>
#include <vector>

#include "builder/position.h"

namespace pelsund {

/// Areas (administrative and postcode boundaries) by their rings, for the areas a point lies
/// in. A grid over their bounding boxes narrows each question to the few areas near the
/// point, and each area's edges are kept in bands of latitude, so that the exact test reads
/// only the edges at the point's latitude: a country's hundred thousand areas, each of
/// thousands of corners, cost a few dozen edge tests a point.
class AreaIndex {
 public:
  /// Adds an area of `rings`, outer and inner alike: a point lies inside where it lies inside
  /// an odd number of them. Corners closer than about five metres to the one kept before are
  /// dropped, which changes the answer only that close to the border. Returns the area's
  /// number, counted from 0; an area without any edge is kept but holds no point.
  std::uint32_t add(const std::vector<std::vector<Position>>& rings);

  /// Builds the grid; call after the last `add` and before `containing`.
  void prepare();

  /// The numbers of the areas that hold `at`, in ascending order, into `found`.
  void containing(Position at, std::vector<std::uint32_t>& found) const;

  std::size_t size() const { return areas_.size(); }

 private:
  // Degrees in units of 1e-7, as OpenStreetMap stores them: half the memory of doubles.
  struct Point {
    std::int32_t lat, lon;
  };
  struct Area {
    Point south_west, north_east;
    std::uint32_t bands;    // of latitude between south and north
    std::size_t firstBand;  // in bandStarts_
  };
  bool holds(const Area& area, Point at) const;
  std::int64_t rowOf(std::int32_t lat) const;
  std::int64_t columnOf(std::int32_t lon) const;

  std::vector<Area> areas_;
  // The rings' corners, each ring closed by its first corner again.
  std::vector<Point> points_;
  std::vector<std::size_t> bandStarts_;   // each band's first entry in bandEdges_, and an end
  std::vector<std::uint32_t> bandEdges_;  // the corners in points_ that edges start at
  // The grid over all areas' bounding boxes: each cell lists the areas whose box meets it.
  double cellDegrees_ = 1;
  double south_ = 0, west_ = 0;  // in cells
  std::int64_t rows_ = 0, columns_ = 0;
  std::vector<std::size_t> cellStarts_;
  std::vector<std::uint32_t> cellAreas_;
};

}  // namespace pelsund
