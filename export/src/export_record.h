#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvek::exporter {

/// A position in decimal degrees, both within range.
struct Position {
  double latitude;
  double longitude;
};

/// A key line of a record other than those the export gives a place of their own.
struct OtherKey {
  /// The key with A to Z lower-cased: keys that differ only so are one key.
  std::string folded;
  /// The key as its first line in the record writes it.
  std::string written;
  std::string value;
};

/// One record of a dossier as the export sees it; every text in the output encoding.
struct ExportRecord {
  /// The number (from 1) of the record's first line in the dossier.
  std::size_t firstLine = 0;
  std::string name;
  std::string address;
  /// The geocoder's accuracy, 1 (country) to 9 (premise); none when the record gives none.
  std::optional<int> accuracy;
  /// Set when the record holds a position for its present address.
  std::optional<Position> position;
  /// In the order of their first lines; of a repeated key the last value counts.
  std::vector<OtherKey> others;
};

/// How precise a position is, by its accuracy, as the outputs tell them apart.
enum class Precision { address, street, coarse, unknown };

/// Accuracy 8 and 9 locate the address, 6 and 7 its street; anything lower, a town or coarser.
Precision precisionOf(std::optional<int> accuracy);

/// The name of `precision` as the outputs write it ("address", "street", "town", "unknown").
std::string_view precisionName(Precision precision);

/// `value` as the outputs write a coordinate: the shortest decimal that reads back as it.
std::string coordinateText(double value);

}  // namespace tarvek::exporter
