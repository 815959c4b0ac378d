#pragma once

#include <cstdint>

namespace tarvek {

/// The counts of records with an address that the geocoding step raises, and the run's summary
/// shows. Single precision, as every count of the run: from 16,777,216 on, adding 1 no longer
/// changes a count.
struct EntryCounts {
  float totalEntries = 0;
  float newEntries = 0;
  float notFoundEntries = 0;
  /// The geocoder's calls, and those it answered 500 (its own failure) or with an empty line:
  /// whole counts for the line that follows the summary.
  std::uint64_t geocoderCalls = 0;
  std::uint64_t geocoderFailures = 0;
};

}  // namespace tarvek
