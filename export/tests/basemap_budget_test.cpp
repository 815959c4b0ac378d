// The background map within its size budget: a larger area gets coarser lines and loses its
// least important kinds first, never its main roads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "basemap.h"

namespace tarvek::exporter {
namespace {

/// A grid of `count` wiggly lines of each kind across `area`, each of 200 points.
Basemap wigglyLines(const GeoBox& area, int count) {
  Basemap basemap;
  for (const BaseKind kind : {BaseKind::minorStreet, BaseKind::stream, BaseKind::trunkRoad}) {
    for (int line = 0; line < count; ++line) {
      BaseShape shape{kind, "Strasse " + std::to_string(line), {}};
      // Each line runs along the middle of its own band: with 100 lines, the first lies 0.5 % of
      // the height above the southern edge.
      const double latitude = area.south + (area.north - area.south) * (line + 0.5) / count;
      for (int i = 0; i < 200; ++i) {
        // Points swing up and down in turn by a thousandth of the area's height, 0.00002 degrees
        // for the town and 0.008 for the country, so no line is straight.
        const double wiggle = (i % 2 == 0 ? 1 : -1) * (area.north - area.south) * 1e-3;
        // Dividing by 199 puts the last of the 200 points on the eastern edge.
        shape.points.push_back({latitude + wiggle, area.west + (area.east - area.west) * i / 199});
      }
      basemap.lines.push_back(std::move(shape));
    }
  }
  return basemap;
}

TEST(BasemapBudget, ACoarserAreaStaysWithinTheBudgetKeepingTheMainRoads) {
  struct Case {
    const char* what;
    GeoBox area;
    std::size_t budget;
    bool minorKept;
  };
  // Both cases draw 3 kinds of 100 lines with 200 points, 60,000 points in all. The town has about
  // 58 bytes for each point, the country just one, so there something has to go.
  const Case cases[] = {
      {"a town, room for all", {47.13, 9.51, 47.15, 9.53}, 3'500'000, true},
      {"a country, little room", {47.0, 5.9, 55.0, 15.0}, 60'000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = basemapJson(wigglyLines(c.area, 100), c.area, c.budget);
    EXPECT_LE(text.size(), c.budget);
    const nlohmann::json page = nlohmann::json::parse(text);
    std::set<std::string> kinds;
    for (const auto& line : page["lines"]) kinds.insert(line["k"]);
    EXPECT_TRUE(kinds.contains("trunk"));
    EXPECT_EQ(kinds.contains("minor"), c.minorKept);
  }
}

TEST(BasemapBudget, StepsAddUpToThePointsInHundredThousandthsOfADegree) {
  Basemap basemap;
  basemap.lines.push_back(
      {BaseKind::majorStreet, "St\u00e4dtle", {{47.13896, 9.52198}, {47.1401, 9.52}}});
  const GeoBox area{47.1, 9.5, 47.2, 9.6};
  const nlohmann::json page = nlohmann::json::parse(basemapJson(basemap, area, 10'000));
  // The first pair is absolute, longitude before latitude, and the next is the difference from it:
  // 952000 - 952198 = -198 and 4714010 - 4713896 = 114.
  EXPECT_EQ(page["lines"][0]["c"], nlohmann::json::parse("[952198,4713896,-198,114]"));
  EXPECT_EQ(page["lines"][0]["n"], "St\u00e4dtle");
}

}  // namespace
}  // namespace tarvek::exporter
