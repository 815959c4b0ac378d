#pragma once
// Where the synthetic extract puts things, kept apart from the writing so that its arithmetic
// can be checked at sizes too large to write: towns on a grid over Germany's extent, each town
// shrunk to fit its cell, ids spread over the ranges real extracts use.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace bench {

/// Germany's extent, which holds every position at every size.
constexpr double southLat = 47.3, northLat = 55.0, westLon = 5.9, eastLon = 15.0;
/// The largest ids of a real extract of Germany: nodes, ways, relations.
constexpr std::int64_t maxNodeId = 13'000'000'000, maxWayId = 1'400'000'000,
                       maxRelationId = 20'000'000;

/// Per street: 12 numbers on buildings, 4 on address nodes, 4 on the ends of two
/// interpolation ways (odd and even).
constexpr int buildingAddresses = 12, nodeAddresses = 4, endAddresses = 4;
constexpr int addressesPerStreet = buildingAddresses + nodeAddresses + endAddresses;
/// A street's line, its sheds without addresses, the land use around it.
constexpr int streetNodes = 30, sheds = 10, landuseNodes = 200;
/// A town's boundary ring; towns per district and districts per state, along each side.
constexpr int ringNodes = 16, townsPerDistrictSide = 5, districtsPerStateSide = 4;

/// The corners of building `b` (4 to 9, so 5 to 10 node references with the closing one).
constexpr int buildingCorners(int b) { return 4 + b % 6; }

struct Layout {
  std::int64_t towns;
  std::int64_t streetsPerTown;

  std::int64_t streets() const { return towns * streetsPerTown; }
  std::int64_t addresses() const { return streets() * addressesPerStreet; }

  // The grid of towns: square cells on the ground at Germany's latitude.
  std::int64_t columns() const {
    const double ratio = (eastLon - westLon) * 0.63 / (northLat - southLat);
    return std::max<std::int64_t>(1, std::llround(std::ceil(std::sqrt(towns * ratio))));
  }
  std::int64_t rows() const { return (towns + columns() - 1) / columns(); }
  double cellLat() const { return (northLat - southLat) / static_cast<double>(rows()); }
  double cellLon() const { return (eastLon - westLon) / static_cast<double>(columns()); }
  /// The south-west corner of town `t`'s cell.
  double townLat(std::int64_t t) const {
    return southLat + static_cast<double>(t / columns()) * cellLat();
  }
  double townLon(std::int64_t t) const {
    return westLon + static_cast<double>(t % columns()) * cellLon();
  }

  /// How a town's streets are shrunk to stay inside 80 % of its cell: 1 where they fit at
  /// their natural size (streets 0.0015 degrees apart, 0.012 degrees long).
  double scale() const {
    const double tall = 0.0015 * static_cast<double>(streetsPerTown + 1);
    return std::min({1.0, 0.8 * cellLat() / tall, 0.8 * cellLon() / 0.012});
  }
  /// A point of town `t`, `north` and `east` in natural degrees from its corner.
  double latIn(std::int64_t t, double north) const {
    return townLat(t) + 0.1 * cellLat() + north * scale();
  }
  double lonIn(std::int64_t t, double east) const {
    return townLon(t) + 0.1 * cellLon() + east * scale();
  }

  /// Objects in writing order, which is also id order.
  std::int64_t nodesPerStreet() const {
    std::int64_t corners = 0;
    for (int b = 0; b < buildingAddresses + sheds; ++b) corners += buildingCorners(b);
    return streetNodes + corners + nodeAddresses + endAddresses + landuseNodes;
  }
  std::int64_t nodes() const { return towns * (1 + ringNodes) + streets() * nodesPerStreet(); }
  std::int64_t waysPerStreet() const { return 1 + buildingAddresses + sheds + 2 + 1; }
  std::int64_t ways() const { return towns + streets() * waysPerStreet(); }
  std::int64_t districts() const {
    const std::int64_t side = townsPerDistrictSide;
    return ((columns() + side - 1) / side) * ((rows() + side - 1) / side);
  }
  std::int64_t states() const {
    const std::int64_t side = std::int64_t{townsPerDistrictSide} * districtsPerStateSide;
    return ((columns() + side - 1) / side) * ((rows() + side - 1) / side);
  }
  // Each town a municipality and a postcode area; districts and states of town rings.
  std::int64_t relations() const { return 2 * towns + districts() + states(); }

  /// The id of the `n`th of `count` objects of a kind (from 0): spread evenly up to the
  /// largest id, ascending, and dense from 1 where there are more objects than ids.
  static std::int64_t spread(std::int64_t n, std::int64_t count, std::int64_t largest) {
    if (count >= largest) return 1 + n;
    return 1 + static_cast<std::int64_t>(static_cast<__int128>(n) * (largest - 1) / count);
  }
  std::int64_t nodeId(std::int64_t n) const { return spread(n, nodes(), maxNodeId); }
  std::int64_t wayId(std::int64_t n) const { return spread(n, ways(), maxWayId); }
  std::int64_t relationId(std::int64_t n) const { return spread(n, relations(), maxRelationId); }
};

/// Five digits for the first 90,000 towns, each its own; 37 is prime to 90,000, so
/// neighbouring towns get codes far apart, as real ones often are.
inline std::string postcode(std::int64_t town) { return std::to_string(10000 + town * 37 % 90000); }

/// The stems and endings of street names: 150 names, the same in every town.
inline constexpr std::array stems = {
    "Haupt",     "Bahnhof", "Schul",  "Garten",     "Kirch",   "Berg",    "Wald",     "Linden",
    "Dorf",      "Mühlen",  "Birken", "Ring",       "Feld",    "Wiesen",  "Schiller", "Goethe",
    "Friedhof",  "Tal",     "Eichen", "Rosen",      "Buchen",  "Sonnen",  "Markt",    "Brunnen",
    "Kastanien", "Ahorn",   "Tannen", "Gartenfeld", "Lessing", "Mozart",  "Uhland",   "Jahn",
    "Herder",    "Kant",    "Blumen", "Amsel",      "Finken",  "Lerchen", "Meisen",   "Drossel",
    "Hügel",     "Weiher",  "Bach",   "Burg",       "Schloss", "Kloster", "Anger",    "Grüner",
    "Hohe",      "Neue"};
inline constexpr std::array endings = {"straße", "weg", "gasse", "allee", "ring", "platz"};

/// The name of a town's `street`th street.
inline std::string streetName(std::int64_t street) {
  return std::string(stems[street % stems.size()]) + endings[street % endings.size()];
}
/// A name of its own for every town: its number in syllables, as "Bakelingen".
inline std::string townName(std::int64_t town) {
  constexpr std::array syllables = {"ba", "be", "bo", "da", "de", "do", "fa", "fe", "ga", "ge",
                                    "ha", "he", "ka", "ke", "la", "le", "ma", "me", "na", "ne",
                                    "ra", "re", "sa", "se", "ta", "te", "wa", "we"};
  std::string name;
  do {
    name += syllables[static_cast<std::size_t>(town) % syllables.size()];
    town /= static_cast<std::int64_t>(syllables.size());
  } while (town > 0);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name + "lingen";
}

}  // namespace bench
