#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "index/sqlite.h"

namespace pelsund {

/// A position in decimal degrees.
struct Position {
  double lat = 0;
  double lon = 0;
};

/// An addressed object as tagged.
struct AddressRow {
  char osmType = 'n';  // 'n', 'w' or 'r'
  std::int64_t osmId = 0;
  std::string street;  // addr:street, else addr:place
  std::string houseNumber;
  std::string postcode;
  std::string town;  // addr:city; filled in by `completeExtract` where it is missing
  std::string country;
  Position at;
};

/// An addr:interpolation way between two numbered ends.
struct InterpolationRow {
  std::int64_t osmId = 0;
  std::string street;
  std::string postcode;
  std::string town;
  std::string country;
  long first = 0;
  long last = 0;
  long step = 1;
  std::vector<Position> line;  // from the end numbered `first` to the one numbered `last`
};

/// A place node.
struct PlaceRow {
  char osmType = 'n';
  std::int64_t osmId = 0;
  std::string name;
  std::string nameDe;
  std::string place;
  int rank = 0;
  std::int64_t population = 0;
  Position at;
};

/// How many rows of each kind one extract gave.
struct ExtractCounts {
  std::int64_t addresses = 0;
  std::int64_t interpolations = 0;
  std::int64_t streets = 0;
  std::int64_t places = 0;
  std::int64_t postcodes = 0;
};

/// Writes the rows of one extract into an index.
class IndexWriter {
 public:
  IndexWriter(Database& db, std::int64_t extract);

  /// One row for each house number the value lists.
  void address(const AddressRow& row);
  void interpolation(const InterpolationRow& row);
  /// A segment of a named street, at a point on it.
  void street(std::int64_t osmId, const std::string& name, Position at);
  void place(const PlaceRow& row);
  /// A postcode area (boundary=postal_code) at its centroid.
  void postcodeArea(const std::string& postcode, Position at);

  const ExtractCounts& counts() const { return counts_; }

 private:
  Database& db_;
  std::int64_t extract_;
  Statement insertAddress_;
  Statement insertInterpolation_;
  Statement insertStreet_;
  Statement insertPlace_;
  Statement insertPostcode_;
  ExtractCounts counts_;
};

/// After all objects of `extract` are written: gives every address, interpolation and street
/// a town (the addresses of the same street, else the nearest place), fills `town_keys`, adds
/// the postcodes the addresses carry, and records the street keys for near matches. Returns
/// the number of postcodes of the extract.
std::int64_t completeExtract(Database& db, std::int64_t extract);

}  // namespace pelsund
