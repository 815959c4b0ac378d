/*
 * Treats the ground between two positions as flat and applies Pythagoras to it.
 */
#include "index/geo.h"

#include <cmath>
#include <numbers>

namespace pelsund {

double distanceMetres(double lat1, double lon1, double lat2, double lon2) {
  constexpr double earthRadius = 6371000;
  constexpr double radians = std::numbers::pi / 180;
  // Degrees of longitude shrink with the mean latitude's cosine: by half at 60 degrees.
  const double x = (lon2 - lon1) * radians * std::cos((lat1 + lat2) / 2 * radians);
  const double y = (lat2 - lat1) * radians;
  return std::sqrt(x * x + y * y) * earthRadius;
}

}  // namespace pelsund
