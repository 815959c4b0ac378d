#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cache/derived_database.h"

namespace pelsund {

/// A town of the world gazetteer. Names are held in normalised form (`normaliseAddress`).
struct Town {
  /// Its name as the gazetteer writes it, to show.
  std::string shown;
  /// Every name the town is known by: its own first, its German one, and the short form of
  /// either without a qualifier such as "im Breisgau" or "(Oder)".
  std::vector<std::string> names;
  /// ISO 3166 two-letter code, upper case.
  std::string countryCode;
  double latitude = 0;
  double longitude = 0;
  std::uint32_t population = 0;
};

/// A country that an address may name, to settle towns of the same name.
struct Country {
  /// ISO 3166 two-letter code, upper case.
  std::string code;
  /// Its names in normalised form, e.g. "germany" and "deutschland".
  std::vector<std::string> names;
};

/// The world gazetteer as pelsund searches it.
struct TownData {
  std::vector<Town> towns;
  std::vector<Country> countries;
  /// The files the data was read from, as they were before they were read.
  std::vector<SourceFile> files;
};

}  // namespace pelsund
