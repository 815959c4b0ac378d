#pragma once

namespace pelsund {

/// The distance in metres between two positions in decimal degrees, on a sphere; close
/// enough for the few kilometres that matching compares.
double distanceMetres(double lat1, double lon1, double lat2, double lon2);

}  // namespace pelsund
