// The benchmark's synthetic extract at the sizes it stands for, checked by its arithmetic
// alone: writing them would take hours.
#include "extract_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace bench {
namespace {

TEST(ExtractLayout, StaysValidAndRealisticUpToEuropesSize) {
  const struct {
    const char* size;
    Layout layout;
  } cases[] = {
      {"a small state", {500, 40}},
      {"Germany", {25'000, 40}},
      {"Europe", {187'500, 40}},  // more towns than five-digit postcodes
  };
  for (const auto& c : cases) {
    const Layout& l = c.layout;
    // The far corner of the last town's cell, and the farthest point a street reaches.
    const std::int64_t last = l.towns - 1;
    for (const std::int64_t t : {std::int64_t{0}, last, l.columns() - 1}) {
      for (const double lat : {l.townLat(t), l.townLat(t) + l.cellLat(),
                               l.latIn(t, 0.0015 * static_cast<double>(l.streetsPerTown + 1))}) {
        EXPECT_GE(lat, southLat) << c.size;
        EXPECT_LE(lat, northLat + 1e-9) << c.size;
      }
      for (const double lon :
           {l.townLon(t), l.townLon(t) + l.cellLon(), l.lonIn(t, -0.0005), l.lonIn(t, 0.0125)}) {
        EXPECT_GE(lon, westLon) << c.size;
        EXPECT_LE(lon, eastLon + 1e-9) << c.size;
      }
    }
    // A town's streets stay inside the boundary ring, at 2 % to 98 % of its cell.
    EXPECT_LE(l.latIn(0, 0.0015 * static_cast<double>(l.streetsPerTown + 1)) - l.townLat(0),
              0.98 * l.cellLat());
    EXPECT_GE(l.lonIn(0, -0.0005) - l.townLon(0), 0.02 * l.cellLon());
    EXPECT_LE(l.lonIn(0, 0.0125) - l.townLon(0), 0.98 * l.cellLon());
    for (std::int64_t t = 0; t < l.towns; ++t) {
      const std::string code = postcode(t);
      ASSERT_EQ(code.size(), 5u) << c.size << ", town " << t;
    }
    // Ids as high as a real extract's, and no higher.
    const struct {
      std::int64_t largest, limit;
    } ids[] = {{l.nodeId(l.nodes() - 1), maxNodeId},
               {l.wayId(l.ways() - 1), maxWayId},
               {l.relationId(l.relations() - 1), maxRelationId}};
    for (const auto& id : ids) {
      EXPECT_LE(id.largest, id.limit) << c.size;
      EXPECT_GT(id.largest, id.limit * 9 / 10) << c.size;
    }
    // Most nodes untagged, several way nodes an address.
    EXPECT_GT(l.nodes(), 15 * l.addresses()) << c.size;
  }
  // Germany's size: about 20M addresses and 400M nodes.
  EXPECT_EQ(cases[1].layout.addresses(), 20'000'000);
  EXPECT_NEAR(static_cast<double>(cases[1].layout.nodes()), 4e8, 0.5e8);
}

TEST(ExtractLayout, GivesNeighbouringTownsTheirOwnPostcodes) {
  std::set<std::string> codes;
  for (std::int64_t t = 0; t < 90'000; ++t) codes.insert(postcode(t));
  EXPECT_EQ(codes.size(), 90'000u);
}

}  // namespace
}  // namespace bench
