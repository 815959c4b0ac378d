#pragma once

#include <optional>
#include <vector>

#include "export_record.h"

namespace tarvek::exporter {

/// An area between two latitudes and two longitudes, in degrees.
struct GeoBox {
  double south;
  double west;
  double north;
  double east;

  bool contains(const Position& at) const noexcept {
    return at.latitude >= south && at.latitude <= north && at.longitude >= west &&
           at.longitude <= east;
  }
  /// The box grown by `share` of its height and width on every side, and to at least
  /// `least` degrees across, clamped to the world.
  GeoBox grown(double share, double least) const noexcept;
};

/// Where the map looks first: the box of the main group of points, and which points lie
/// outside it.
struct MapView {
  /// None when there is no point.
  std::optional<GeoBox> main;
  /// For each point, in the order given, whether it lies far from the main group.
  std::vector<bool> outside;
};

/// The main group of `points`: those within five times the median distance (at least 20 km)
/// of the median point, so that a few points far away leave the view on where most are.
MapView mainView(const std::vector<Position>& points);

}  // namespace tarvek::exporter
