#pragma once

#include "text/string_pool.h"

namespace tarvek {

/// The values captured from the current record, all empty at the start of a record.
struct RecordFields {
  explicit RecordFields(StringPool& pool)
      : address(pool),
        geocodedAddress(pool),
        description(pool),
        storedLatitude(pool),
        storedLongitude(pool) {}

  /// Empties every value, for the next record.
  void clear() noexcept {
    address.clear();
    geocodedAddress.clear();
    description.clear();
    storedLatitude.clear();
    storedLongitude.clear();
  }

  /// The record's address; a record without one is not geocoded.
  PooledText address;
  /// The address the stored position belongs to.
  PooledText geocodedAddress;
  /// The record's description followed by one blank; empty when it has none.
  PooledText description;
  /// The stored position, exactly as written in the record.
  PooledText storedLatitude;
  PooledText storedLongitude;
};

}  // namespace tarvek
