#pragma once

#include <numbers>

namespace pelsund {

/// Metres along a meridian a degree of latitude spans, on a sphere of the earth's mean radius;
/// a degree of longitude spans this times the cosine of the latitude.
inline constexpr double metresPerDegree = 6371000 * std::numbers::pi / 180;

/// The distance in metres between two positions in decimal degrees, on a sphere; close
/// enough for the few kilometres that matching compares.
double distanceMetres(double lat1, double lon1, double lat2, double lon2);

}  // namespace pelsund
