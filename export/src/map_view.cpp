/*
 * Finds where most points lie and which ones stray far from them. The middle latitude and the
 * middle longitude, each taken on its own, give a centre, and the median distance from it sets a
 * reach. Points within the reach widen the box, and the others are only flagged by their index. As
 * medians decide, a few remote points hardly move the centre or the reach.
 */
#include "map_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarvek::exporter {
namespace {

constexpr double kmPerDegree = 111.32;

// Needs at least one value, as the middle element is dereferenced. An even count gives the upper
// of the two middle values: 3 for 1, 2, 3, 4. The vector is taken by value because nth_element
// reorders it.
double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

/// The distance in km between `a` and `b`, flat enough for telling near from far; longitudes
/// are compared the short way round.
double distanceKm(const Position& a, const Position& b) {
  double across = std::fabs(a.longitude - b.longitude);
  // 179 and -179 differ by 358 degrees, which becomes 2.
  if (across > 180) across = 360 - across;
  const double meanLatitude = (a.latitude + b.latitude) / 2 * std::numbers::pi / 180;
  const double east = across * std::cos(meanLatitude);
  return kmPerDegree * std::hypot(a.latitude - b.latitude, east);
}

}  // namespace

GeoBox GeoBox::grown(double share, double least) const noexcept {
  const double height = std::max((north - south) * (1 + 2 * share), least);
  const double width = std::max((east - west) * (1 + 2 * share), least);
  const double middleLatitude = (north + south) / 2;
  const double middleLongitude = (east + west) / 2;
  // Clamping comes after centring, so a box at the world's edge can end up narrower than `least`:
  // a point at longitude 180 with 0.08 spans 179.96 to 180.
  return {
      std::max(middleLatitude - height / 2, -90.0), std::max(middleLongitude - width / 2, -180.0),
      std::min(middleLatitude + height / 2, 90.0), std::min(middleLongitude + width / 2, 180.0)};
}

MapView mainView(const std::vector<Position>& points) {
  MapView view;
  view.outside.assign(points.size(), false);
  if (points.empty()) return view;
  std::vector<double> latitudes;
  std::vector<double> longitudes;
  for (const Position& at : points) {
    latitudes.push_back(at.latitude);
    longitudes.push_back(at.longitude);
  }
  const Position centre{median(latitudes), median(longitudes)};
  std::vector<double> distances;
  for (const Position& at : points) distances.push_back(distanceKm(centre, at));
  // A median distance of 10 km gives a reach of 50 km, while 2 km gives 20, not 10. The floor also
  // keeps close neighbours in when most points share one spot and the median is 0.
  const double reach = std::max(5 * median(distances), 20.0);
  // Starts inside out, so the first point kept sets all four edges. The reach is never below the
  // median distance, so at least one point is kept.
  GeoBox box{90, 180, -90, -180};
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (distances[i] > reach) {
      view.outside[i] = true;
      continue;
    }
    box = {std::min(box.south, points[i].latitude), std::min(box.west, points[i].longitude),
           std::max(box.north, points[i].latitude), std::max(box.east, points[i].longitude)};
  }
  view.main = box;
  return view;
}

}  // namespace tarvek::exporter
