#pragma once

namespace pelsund {

/// A position in decimal degrees.
struct Position {
  double lat = 0;
  double lon = 0;
};

}  // namespace pelsund
