// The map's first view: the main group of points, a few far ones left out.
#include "map_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvek::exporter {
namespace {

TEST(MapView, AFewFarPointsAreLeftOutOfTheMainGroupAndAnEvenSpreadIsKept) {
  std::vector<Position> town;
  for (int i = 0; i < 33; ++i) town.push_back({47.05 + i * 0.005, 9.50 + (i % 5) * 0.01});
  std::vector<Position> withFarOne = town;
  withFarOne.insert(withFarOne.begin() + 10, {32.37, -86.30});  // Alabama
  std::vector<Position> country;                                // a grid over Germany
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) country.push_back({47.5 + i * 0.8, 6.5 + j * 0.8});
  }
  struct Case {
    const char* what;
    std::vector<Position> points;
    std::vector<std::size_t> outside;
  };
  const std::vector<Case> cases = {
      {"one town", town, {}},
      {"one town and one point an ocean away", withFarOne, {10}},
      {"a country", country, {}},
      {"one point", {{47.14, 9.52}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MapView view = mainView(c.points);
    ASSERT_TRUE(view.main);
    std::vector<std::size_t> outside;
    for (std::size_t i = 0; i < c.points.size(); ++i) {
      if (view.outside[i]) {
        outside.push_back(i);
      } else {
        EXPECT_TRUE(view.main->contains(c.points[i]));
      }
    }
    EXPECT_EQ(outside, c.outside);
  }
  EXPECT_FALSE(mainView({}).main);
}

}  // namespace
}  // namespace tarvek::exporter
