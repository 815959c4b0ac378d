#include "builder/nearest_street.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "index/geo.h"

namespace pelsund {
namespace {

// An address belongs to a street at most this far away.
constexpr double reach = 100;
// A street of another name at most this much farther leaves the address's street uncertain.
constexpr double clearlyNearer = 1.25;
constexpr double closeEnough = 10;
// Cells of about 220 metres north to south, so that the reach spans at most one cell.
constexpr double cellDegrees = 0.002;
// A piece's ends lie within a cell of the one it is filed under; this fine, they fit 16 bits.
constexpr double offsetDegrees = cellDegrees / 8192;

std::int64_t cellOf(double degrees) {
  return static_cast<std::int64_t>(std::floor(degrees / cellDegrees));
}

std::uint64_t cellNumber(std::int64_t row, std::int64_t column) {
  // Rows and columns of cells this size span less than 2^18 on the whole globe.
  return static_cast<std::uint64_t>(row + (1 << 17)) << 32 |
         static_cast<std::uint64_t>(column + (1 << 18));
}

// The distance in metres from `p` to the segment from `a` to `b`, on the plane that touches
// the sphere at `p`, where `cosine` is that of its latitude.
double toSegment(Position p, Position a, Position b, double cosine) {
  const double ax = (a.lon - p.lon) * cosine, ay = a.lat - p.lat;
  const double bx = (b.lon - p.lon) * cosine, by = b.lat - p.lat;
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0;
  const double x = ax + t * dx, y = ay + t * dy;
  return std::sqrt(x * x + y * y) * metresPerDegree;
}

}  // namespace

void NearestStreet::add(std::uint32_t name, const std::vector<Position>& line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Position a = line[i], b = line[i + 1];
    // Filed under the cell of its first end; a segment longer than a cell is split, so that
    // every segment near a point is found in the cells around it.
    const double steps =
        std::ceil(std::max(std::abs(b.lat - a.lat), std::abs(b.lon - a.lon)) / cellDegrees);
    const int parts = static_cast<int>(std::clamp(steps, 1.0, 1e4));
    for (int k = 0; k < parts; ++k) {
      const double f0 = static_cast<double>(k) / parts, f1 = static_cast<double>(k + 1) / parts;
      const Position from{a.lat + f0 * (b.lat - a.lat), a.lon + f0 * (b.lon - a.lon)};
      const Position to{a.lat + f1 * (b.lat - a.lat), a.lon + f1 * (b.lon - a.lon)};
      const std::int64_t row = cellOf(from.lat), column = cellOf(from.lon);
      const double south = static_cast<double>(row) * cellDegrees;
      const double west = static_cast<double>(column) * cellDegrees;
      const auto offset = [](double degrees) {
        return static_cast<std::int16_t>(std::lround(degrees / offsetDegrees));
      };
      segments_.push_back({cellNumber(row, column), name, offset(from.lat - south),
                           offset(from.lon - west), offset(to.lat - south), offset(to.lon - west)});
    }
  }
}

void NearestStreet::prepare() {
  std::stable_sort(segments_.begin(), segments_.end(),
                   [](const Segment& a, const Segment& b) { return a.cell < b.cell; });
}

std::uint32_t NearestStreet::of(Position at) const {
  const double cosine = std::max(std::cos(at.lat * std::numbers::pi / 180), 0.01);
  const std::int64_t row = cellOf(at.lat), column = cellOf(at.lon);
  // A piece of a segment is at most one cell long and the reach less than a cell north to
  // south, so a piece filed this many cells away may still come within reach.
  const auto columns =
      static_cast<std::int64_t>(std::ceil(reach / (metresPerDegree * cosine * cellDegrees))) + 1;
  double nearest = reach, second = reach * clearlyNearer + closeEnough;
  std::uint32_t name = none, other = none;
  for (std::int64_t r = row - 2; r <= row + 2; ++r) {
    const auto byCell = [](const Segment& s, std::uint64_t cell) { return s.cell < cell; };
    const auto end = std::lower_bound(segments_.begin(), segments_.end(),
                                      cellNumber(r, column + columns) + 1, byCell);
    for (auto s = std::lower_bound(segments_.begin(), segments_.end(),
                                   cellNumber(r, column - columns), byCell);
         s != end; ++s) {
      const double south = static_cast<double>(r) * cellDegrees;
      const double west =
          static_cast<double>(static_cast<std::int64_t>(s->cell & 0xFFFFFFFF) - (1 << 18)) *
          cellDegrees;
      const double d =
          toSegment(at, {south + s->fromLat * offsetDegrees, west + s->fromLon * offsetDegrees},
                    {south + s->toLat * offsetDegrees, west + s->toLon * offsetDegrees}, cosine);
      if (s->name == name) {
        nearest = std::min(nearest, d);
      } else if (d < nearest) {
        if (name != none) second = std::min(second, nearest), other = name;
        nearest = d;
        name = s->name;
      } else if (d < second) {
        second = d;
        other = s->name;
      }
    }
  }
  if (name == none) return none;
  // Another street about as near: the address may belong to either.
  if (other != none && second <= nearest * clearlyNearer + closeEnough) return none;
  return name;
}

}  // namespace pelsund
