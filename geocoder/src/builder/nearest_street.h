#pragma once

#include <cstdint>
#include <vector>

#include "builder/position.h"

namespace pelsund {

/// Named street lines, for the street that an address without addr:street belongs to: the
/// nearest one within a short distance, as OpenStreetMap's tagging guidance has it, and only
/// where no street of another name is about as near.
class NearestStreet {
 public:
  /// Returned by `of` where no street is near, or two are.
  static constexpr std::uint32_t none = 0;

  /// A street way of the name numbered `name` (not `none`) along `line`.
  void add(std::uint32_t name, const std::vector<Position>& line);

  /// Sorts the segments into cells; call after the last `add` and before `of`.
  void prepare();

  /// The name of the street `at` belongs to, or `none`.
  std::uint32_t of(Position at) const;

 private:
  struct Segment {
    std::uint64_t cell;
    std::uint32_t name;
    // Relative to the cell's south-west corner, in units of `offsetDegrees`.
    std::int16_t fromLat, fromLon, toLat, toLon;
  };
  std::vector<Segment> segments_;  // by cell once prepared
};

}  // namespace pelsund
