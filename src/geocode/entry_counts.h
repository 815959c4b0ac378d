#pragma once

namespace tarvek {

/// The run's counts of records with an address. Single precision, as every count of the run:
/// from 16,777,216 on, adding 1 no longer changes a count.
struct RunCounters {
  float totalEntries = 0;
  float newEntries = 0;
  float notFoundEntries = 0;
};

}  // namespace tarvek
