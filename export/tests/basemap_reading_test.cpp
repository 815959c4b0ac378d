// The background map read from an extract: what lies inside the area, of the kinds a view so
// wide can show.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "basemap.h"
#include "support/temp_dir.h"

namespace tarvek::exporter {
namespace {

/// A village at 50 N 10 E with a residential street, a motorway beside it, a stream, a built-up
/// area, a pond and a lake around it all; a street far off in the west. Nodes are not in id
/// order.
const char* const extract = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
  <node id="9" lat="50.0" lon="10.0"><tag k="place" v="village"/><tag k="name" v="Au"/></node>
  <node id="1" lat="50.001" lon="10.001"/>
  <node id="2" lat="50.001" lon="10.004"/>
  <node id="3" lat="50.003" lon="10.001"/>
  <node id="4" lat="50.003" lon="10.004"/>
  <node id="5" lat="49.99" lon="9.99"/>
  <node id="6" lat="49.99" lon="10.02"/>
  <node id="7" lat="50.0" lon="3.0"/>
  <node id="8" lat="50.0" lon="3.01"/>
  <node id="20" lat="49.5" lon="9.5"/>
  <node id="21" lat="49.5" lon="10.5"/>
  <node id="22" lat="50.5" lon="10.5"/>
  <node id="23" lat="50.5" lon="9.5"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/><tag k="name" v="Ring"/></way>
  <way id="11"><nd ref="5"/><nd ref="6"/><tag k="highway" v="motorway"/></way>
  <way id="12"><nd ref="3"/><nd ref="4"/><tag k="waterway" v="stream"/></way>
  <way id="13"><nd ref="1"/><nd ref="2"/><nd ref="4"/><nd ref="3"/><nd ref="1"/><tag k="landuse" v="residential"/></way>
  <way id="14"><nd ref="1"/><nd ref="3"/><nd ref="4"/><nd ref="1"/><tag k="natural" v="water"/></way>
  <way id="15"><nd ref="7"/><nd ref="8"/><tag k="highway" v="tertiary"/></way>
  <way id="16"><nd ref="20"/><nd ref="21"/><nd ref="22"/><nd ref="23"/><nd ref="20"/><tag k="natural" v="water"/></way>
</osm>
)";

TEST(BasemapReading, KeepsWhatLiesInsideOfTheKindsAViewSoWideShows) {
  const testsupport::TempDir dir;
  dir.writeFile("extract.osm", extract);
  const struct {
    const char* what;
    GeoBox area;
    std::set<BaseKind> kinds;
  } cases[] = {
      {"a town",
       {49.9, 9.9, 50.1, 10.1},
       {BaseKind::minorStreet, BaseKind::trunkRoad, BaseKind::stream, BaseKind::builtUp,
        BaseKind::water}},
      {"a region",
       {48.5, 8.5, 51.5, 11.5},
       {BaseKind::trunkRoad, BaseKind::builtUp, BaseKind::water}},
      {"a country, the street in the west too",
       {47.0, 2.5, 53.0, 10.5},
       {BaseKind::trunkRoad, BaseKind::majorStreet, BaseKind::water}},
      {"a continent", {35.0, -10.0, 60.0, 30.0}, {BaseKind::trunkRoad, BaseKind::water}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Basemap basemap = readBasemap(dir.pathOf("extract.osm").string(), c.area);
    std::set<BaseKind> kinds;
    for (const BaseShape& line : basemap.lines) kinds.insert(line.kind);
    for (const BaseShape& area : basemap.areas) kinds.insert(area.kind);
    EXPECT_EQ(kinds, c.kinds);
    ASSERT_EQ(basemap.places.size(), 1u);
    EXPECT_EQ(basemap.places[0].name, "Au");
  }
}

TEST(BasemapReading, ManyWaysOverTheSameNodesDrawAtMostAFewTimesTheNodes) {
  const testsupport::TempDir dir;
  std::string ways;
  for (int w = 1; w <= 20'000; ++w) {
    ways += "<way id=\"" + std::to_string(w) +
            "\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"residential\"/></way>\n";
  }
  dir.writeFile("extract.osm", R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6">
  <node id="1" lat="50.0" lon="10.0"/>
  <node id="2" lat="50.001" lon="10.001"/>
)" + ways + "</osm>\n");
  const Basemap basemap =
      readBasemap(dir.pathOf("extract.osm").string(), GeoBox{49.9, 9.9, 50.1, 10.1});
  EXPECT_GE(basemap.lines.size(), 1u);
  std::size_t points = 0;
  for (const BaseShape& line : basemap.lines) points += line.points.size();
  EXPECT_LE(points, 4 * 2 + 1024u);
}

/// Motorways across a continent, way `w` zigzagging between latitudes 36 + w and 36.05 + w
/// with a node every quarter degree from 10 W eastwards; the last way ends on a node the
/// extract lacks.
std::string motorways(int count, int length) {
  std::string nodes, ways;
  for (int w = 0; w < count; ++w) {
    ways += "  <way id=\"" + std::to_string(w + 1) + "\">";
    for (int i = 0; i < length; ++i) {
      const int id = w * length + i + 1;
      nodes += "  <node id=\"" + std::to_string(id) + "\" lat=\"" +
               std::to_string(36 + w + (i % 2) * 0.05) + "\" lon=\"" +
               std::to_string(-10 + 0.25 * i) + "\"/>\n";
      ways += "<nd ref=\"" + std::to_string(id) + "\"/>";
    }
    if (w + 1 == count) ways += "<nd ref=\"999999\"/>";
    ways += "<tag k=\"highway\" v=\"motorway\"/></way>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n" + nodes + ways +
         "</osm>\n";
}

TEST(BasemapReading, AWideAreaKeepsABoundedNumberOfPointsEachOnItsOwnWay) {
  const testsupport::TempDir dir;
  constexpr int count = 30, length = 200;
  dir.writeFile("extract.osm", motorways(count, length));
  const GeoBox continent{35.0, -11.0, 70.0, 41.0};
  constexpr std::size_t bound = 1000;
  const Basemap basemap = readBasemap(dir.pathOf("extract.osm").string(), continent, bound);
  std::size_t points = 0;
  std::map<int, std::pair<double, double>> reach;  // each way's westmost and eastmost point
  for (const BaseShape& line : basemap.lines) {
    points += line.points.size();
    const int way = static_cast<int>(line.points.front().latitude) - 36;
    ASSERT_TRUE(way >= 0 && way < count);
    for (std::size_t i = 0; i < line.points.size(); ++i) {
      const Position& at = line.points[i];
      // Never a step to another way, nor back along its own.
      EXPECT_GE(at.latitude, 36 + way - 1e-6);
      EXPECT_LE(at.latitude, 36.05 + way + 1e-6);
      if (i > 0) {
        EXPECT_GT(at.longitude, line.points[i - 1].longitude);
      }
    }
    auto& [west, east] = reach.try_emplace(way, 180.0, -180.0).first->second;
    west = std::min(west, line.points.front().longitude);
    east = std::max(east, line.points.back().longitude);
  }
  EXPECT_LE(points, bound);
  // Every way is still drawn from end to end, the last one up to its last node there is.
  ASSERT_EQ(reach.size(), static_cast<std::size_t>(count));
  for (const auto& [way, span] : reach) {
    EXPECT_DOUBLE_EQ(span.first, -10);
    if (way + 1 < count) {
      EXPECT_DOUBLE_EQ(span.second, -10 + 0.25 * (length - 1));
    }
  }
}

}  // namespace
}  // namespace tarvek::exporter
