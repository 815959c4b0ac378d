#include "builder/area_index.h"

#include <algorithm>
#include <cmath>

namespace pelsund {
namespace {

constexpr double unitsPerDegree = 1e7;
// About five metres north to south: finer corners than that add edges, not answers.
constexpr std::int32_t closestCorners = 500;
// Each band holds about this many of an area's edges; no area has more bands than the cap.
constexpr std::size_t edgesPerBand = 4;
constexpr std::size_t maximumBands = 4096;
// The grid's cells: about five kilometres, larger where that would make too many.
constexpr double minimumCellDegrees = 0.05;
constexpr double maximumCells = 1e6;

std::int32_t units(double degrees) {
  return static_cast<std::int32_t>(
      std::lround(std::clamp(degrees, -180.0, 180.0) * unitsPerDegree));
}

std::uint32_t bandOf(std::int32_t lat, std::int32_t south, std::int32_t north,
                     std::uint32_t bands) {
  const std::int64_t offset = std::int64_t{lat} - south;
  const std::int64_t height = std::int64_t{north} - south + 1;
  return static_cast<std::uint32_t>(
      std::clamp<std::int64_t>(offset * bands / height, 0, bands - 1));
}

}  // namespace

std::uint32_t AreaIndex::add(const std::vector<std::vector<Position>>& rings) {
  // Each ring's corners, then its first again; an edge is named by the corner it starts at.
  std::vector<std::uint32_t> edges;
  for (const std::vector<Position>& ring : rings) {
    const std::size_t first = points_.size();
    for (const Position& p : ring) {
      const Point point{units(p.lat), units(p.lon)};
      if (points_.size() > first &&
          std::abs(std::int64_t{point.lat} - points_.back().lat) < closestCorners &&
          std::abs(std::int64_t{point.lon} - points_.back().lon) < closestCorners) {
        continue;
      }
      points_.push_back(point);
    }
    // Closed whether or not the last corner repeats the first.
    if (points_.size() - first >= 2 && points_.back().lat == points_[first].lat &&
        points_.back().lon == points_[first].lon) {
      points_.pop_back();
    }
    if (points_.size() - first < 3) {
      points_.resize(first);
      continue;
    }
    points_.push_back(points_[first]);
    for (std::size_t i = first; i + 1 < points_.size(); ++i) {
      edges.push_back(static_cast<std::uint32_t>(i));
    }
  }
  Area area{{0, 0}, {-1, -1}, 0, bandStarts_.size()};
  if (!edges.empty()) {
    area.south_west = area.north_east = points_[edges.front()];
    for (const std::uint32_t i : edges) {
      area.south_west.lat = std::min(area.south_west.lat, points_[i].lat);
      area.south_west.lon = std::min(area.south_west.lon, points_[i].lon);
      area.north_east.lat = std::max(area.north_east.lat, points_[i].lat);
      area.north_east.lon = std::max(area.north_east.lon, points_[i].lon);
    }
    area.bands = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(edges.size() / edgesPerBand, 1, maximumBands));
  }
  // Counting sort of the edges into the bands they span.
  const auto span = [&](std::uint32_t edge) {
    const auto [low, high] = std::minmax(points_[edge].lat, points_[edge + 1].lat);
    return std::make_pair(bandOf(low, area.south_west.lat, area.north_east.lat, area.bands),
                          bandOf(high, area.south_west.lat, area.north_east.lat, area.bands));
  };
  std::vector<std::size_t> starts(area.bands + 1, 0);
  for (const std::uint32_t edge : edges) {
    const auto [first, last] = span(edge);
    for (std::uint32_t b = first; b <= last; ++b) ++starts[b + 1];
  }
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  const std::size_t base = bandEdges_.size();
  bandEdges_.resize(base + starts.back());
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  for (const std::uint32_t edge : edges) {
    const auto [first, last] = span(edge);
    for (std::uint32_t b = first; b <= last; ++b) bandEdges_[base + next[b]++] = edge;
  }
  for (const std::size_t start : starts) bandStarts_.push_back(base + start);
  areas_.push_back(area);
  return static_cast<std::uint32_t>(areas_.size() - 1);
}

bool AreaIndex::holds(const Area& area, Point at) const {
  if (area.bands == 0 || at.lat < area.south_west.lat || at.lat > area.north_east.lat ||
      at.lon < area.south_west.lon || at.lon > area.north_east.lon) {
    return false;
  }
  const std::size_t band =
      area.firstBand + bandOf(at.lat, area.south_west.lat, area.north_east.lat, area.bands);
  // A ray from the point to the east crosses the rings an odd number of times when inside.
  bool inside = false;
  for (std::size_t i = bandStarts_[band]; i < bandStarts_[band + 1]; ++i) {
    const Point& from = points_[bandEdges_[i]];
    const Point& to = points_[bandEdges_[i] + 1];
    if ((from.lat > at.lat) == (to.lat > at.lat)) continue;
    const double crossing = from.lon + static_cast<double>(std::int64_t{at.lat} - from.lat) *
                                           static_cast<double>(std::int64_t{to.lon} - from.lon) /
                                           static_cast<double>(std::int64_t{to.lat} - from.lat);
    if (at.lon < crossing) inside = !inside;
  }
  return inside;
}

std::int64_t AreaIndex::rowOf(std::int32_t lat) const {
  return static_cast<std::int64_t>(std::floor(lat / unitsPerDegree / cellDegrees_) - south_);
}

std::int64_t AreaIndex::columnOf(std::int32_t lon) const {
  return static_cast<std::int64_t>(std::floor(lon / unitsPerDegree / cellDegrees_) - west_);
}

void AreaIndex::prepare() {
  cellStarts_.clear();
  cellAreas_.clear();
  rows_ = columns_ = 0;
  double south = 90, north = -90, west = 180, east = -180;
  for (const Area& area : areas_) {
    if (area.bands == 0) continue;
    south = std::min(south, area.south_west.lat / unitsPerDegree);
    west = std::min(west, area.south_west.lon / unitsPerDegree);
    north = std::max(north, area.north_east.lat / unitsPerDegree);
    east = std::max(east, area.north_east.lon / unitsPerDegree);
  }
  if (south > north) return;
  cellDegrees_ =
      std::max(minimumCellDegrees, std::sqrt((north - south) * (east - west) / maximumCells));
  south_ = std::floor(south / cellDegrees_);
  west_ = std::floor(west / cellDegrees_);
  const auto row = [&](std::int32_t lat) { return rowOf(lat); };
  const auto column = [&](std::int32_t lon) { return columnOf(lon); };
  rows_ = row(units(north)) + 1;
  columns_ = column(units(east)) + 1;
  cellStarts_.assign(static_cast<std::size_t>(rows_ * columns_) + 1, 0);
  const auto eachCell = [&](const Area& area, const auto& visit) {
    for (std::int64_t r = row(area.south_west.lat); r <= row(area.north_east.lat); ++r) {
      for (std::int64_t c = column(area.south_west.lon); c <= column(area.north_east.lon); ++c) {
        visit(static_cast<std::size_t>(r * columns_ + c));
      }
    }
  };
  for (const Area& area : areas_) {
    if (area.bands > 0) eachCell(area, [&](std::size_t cell) { ++cellStarts_[cell + 1]; });
  }
  for (std::size_t i = 1; i < cellStarts_.size(); ++i) cellStarts_[i] += cellStarts_[i - 1];
  cellAreas_.resize(cellStarts_.back());
  std::vector<std::size_t> next(cellStarts_.begin(), cellStarts_.end() - 1);
  for (std::uint32_t a = 0; a < areas_.size(); ++a) {
    if (areas_[a].bands == 0) continue;
    eachCell(areas_[a], [&](std::size_t cell) { cellAreas_[next[cell]++] = a; });
  }
}

void AreaIndex::containing(Position at, std::vector<std::uint32_t>& found) const {
  found.clear();
  if (rows_ == 0) return;
  const Point point{units(at.lat), units(at.lon)};
  const std::int64_t r = rowOf(point.lat), c = columnOf(point.lon);
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return;
  const auto cell = static_cast<std::size_t>(r * columns_ + c);
  for (std::size_t i = cellStarts_[cell]; i < cellStarts_[cell + 1]; ++i) {
    if (holds(areas_[cellAreas_[i]], point)) found.push_back(cellAreas_[i]);
  }
}

}  // namespace pelsund
