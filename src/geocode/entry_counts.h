#pragma once

namespace tarvek {

/// The counts of records with an address that the geocoding step raises, and the run's summary
/// shows. Single precision, as every count of the run: from 16,777,216 on, adding 1 no longer
/// changes a count.
struct EntryCounts {
  float totalEntries = 0;
  float newEntries = 0;
  float notFoundEntries = 0;
};

}  // namespace tarvek
