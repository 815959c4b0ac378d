#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelsund {

/// One house number of an address row's `numbers` list.
struct NumberEntry {
  std::string_view numberKey;
  std::string_view houseNumber;  // as tagged
  char osmType = 'n';            // 'n', 'w' or 'r'; 'a' for an address register
  std::int64_t osmId = 0;
  double lat = 0;
  double lon = 0;
};

/// Appends `entry` to a `numbers` list: one line "KEY TAB NUMBER TAB TYPE ID TAB LAT TAB LON",
/// the tagged number left empty where it equals the key, the position to seven decimals.
void appendNumber(std::string& list, const NumberEntry& entry);

/// Calls `each` with every entry of a `numbers` list whose key is `numberKey` (every entry when
/// `numberKey` is empty), the tagged number filled in from the key where it was left out.
/// Lines that do not read as entries are skipped.
void forEachNumber(std::string_view list, std::string_view numberKey,
                   const std::function<void(const NumberEntry&)>& each);

/// The same for every entry whose key `wanted` takes; the others are passed over unread.
void forEachNumberWhere(std::string_view list,
                        const std::function<bool(std::string_view numberKey)>& wanted,
                        const std::function<void(const NumberEntry&)>& each);

/// One addr:interpolation way of an address row's `interpolations` list.
struct InterpolationEntry {
  long first = 0;
  long last = 0;
  long step = 1;
  std::int64_t osmId = 0;
  std::string_view line;  // "lat lon" points separated by commas, from `first` to `last`
};

/// Appends `entry` to an `interpolations` list: one line "FIRST TAB LAST TAB STEP TAB ID TAB
/// LINE".
void appendInterpolation(std::string& list, const InterpolationEntry& entry);

/// Calls `each` with every entry of an `interpolations` list whose numbers span `number`.
/// Lines that do not read as entries are skipped.
void forEachInterpolation(std::string_view list, long number,
                          const std::function<void(const InterpolationEntry&)>& each);

/// The points of an interpolation entry's `line`, each as (latitude, longitude), in their order;
/// a point that does not read as a position on the earth is left out.
std::vector<std::pair<double, double>> linePoints(std::string_view line);

/// The word for an OSM type letter: "node", "way" or "relation"; "register" for 'a', a row of an
/// address register.
std::string_view osmTypeName(char type);

/// Appends a position in degrees to seven decimals ("47.1381650"), as the index stores them.
void appendDegrees(std::string& text, double degrees);

}  // namespace pelsund
