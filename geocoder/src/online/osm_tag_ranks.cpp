#include "online/osm_tag_ranks.h"

#include <array>

namespace pelsund {
namespace {

struct TagLevel {
  std::string_view key;
  /// Empty: every other value of the key.
  std::string_view value;
  TagRanks ranks;
};

// Nominatim's settings/address-levels.json, the part that holds for every country. An
// administrative boundary's rank follows its admin_level, which no answer carries, so its
// entry is the one for a boundary without a level.
constexpr std::array<TagLevel, 72> levels{{
    {"place", "sea", {2, 0}},
    {"place", "island", {17, 0}},
    {"place", "islet", {20, 0}},
    {"place", "continent", {2, 0}},
    {"place", "country", {4, 0}},
    {"place", "state", {8, 0}},
    {"place", "province", {8, 0}},
    {"place", "region", {18, 0}},
    {"place", "county", {12, 12}},
    {"place", "district", {12, 12}},
    {"place", "municipality", {14, 14}},
    {"place", "city", {16, 16}},
    {"place", "town", {18, 16}},
    {"place", "borough", {18, 18}},
    {"place", "village", {19, 16}},
    {"place", "suburb", {19, 20}},
    {"place", "hamlet", {20, 20}},
    {"place", "croft", {20, 20}},
    {"place", "subdivision", {22, 22}},
    {"place", "allotments", {22, 22}},
    {"place", "neighbourhood", {20, 22}},
    {"place", "quarter", {20, 22}},
    {"place", "isolated_dwelling", {22, 20}},
    {"place", "farm", {22, 20}},
    {"place", "city_block", {25, 25}},
    {"place", "mountain_pass", {25, 25}},
    {"place", "square", {25, 25}},
    {"place", "locality", {25, 25}},
    {"place", "houses", {28, 0}},
    {"place", "house", {30, 30}},
    {"place", "", {22, 0}},
    {"boundary", "", {25, 0}},
    {"landuse", "residential", {22, 22}},
    {"landuse", "farm", {22, 22}},
    {"landuse", "farmyard", {22, 22}},
    {"landuse", "industrial", {22, 22}},
    {"landuse", "commercial", {22, 22}},
    {"landuse", "allotments", {22, 22}},
    {"landuse", "retail", {22, 22}},
    {"landuse", "", {22, 0}},
    {"leisure", "park", {24, 0}},
    {"natural", "peak", {18, 0}},
    {"natural", "volcano", {18, 0}},
    {"natural", "mountain_range", {18, 0}},
    {"natural", "sea", {4, 0}},
    {"natural", "tree", {30, 30}},
    {"natural", "spring", {30, 30}},
    {"natural", "cave_entrance", {30, 30}},
    {"natural", "geyser", {30, 30}},
    {"natural", "hot_spring", {30, 30}},
    {"natural", "rock", {30, 30}},
    {"natural", "stone", {30, 30}},
    {"natural", "", {22, 0}},
    {"waterway", "river", {19, 0}},
    {"waterway", "stream", {22, 0}},
    {"waterway", "ditch", {22, 0}},
    {"waterway", "drain", {22, 0}},
    {"waterway", "", {20, 0}},
    {"highway", "service", {27, 27}},
    {"highway", "cycleway", {27, 27}},
    {"highway", "path", {27, 27}},
    {"highway", "footway", {27, 27}},
    {"highway", "steps", {27, 27}},
    {"highway", "bridleway", {27, 27}},
    {"highway", "motorway_link", {27, 27}},
    {"highway", "primary_link", {27, 27}},
    {"highway", "trunk_link", {27, 27}},
    {"highway", "secondary_link", {27, 27}},
    {"highway", "tertiary_link", {27, 27}},
    {"highway", "", {26, 26}},
    {"mountain_pass", "", {20, 0}},
    {"historic", "neighbourhood", {22, 0}},
}};

}  // namespace

TagRanks osmTagRanks(std::string_view key, std::string_view value) {
  const TagLevel* fallback = nullptr;
  for (const TagLevel& level : levels) {
    if (level.key != key) continue;
    if (level.value == value) return level.ranks;
    if (level.value.empty()) fallback = &level;
  }
  return fallback != nullptr ? fallback->ranks : TagRanks{};
}

}  // namespace pelsund
