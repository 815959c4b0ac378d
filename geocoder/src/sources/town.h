#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelsund {

/// A town of the world gazetteer. Names are held in normalised form (`normaliseAddress`).
struct Town {
  /// Every name the town is known by: its own and its German one, when that differs.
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
};

}  // namespace pelsund
