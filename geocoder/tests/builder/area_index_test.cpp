// Which areas hold a point: rings with holes, concave rings, neighbours sharing a border.
#include "builder/area_index.h"

#include <gtest/gtest.h>

namespace pelsund {
namespace {

using Ring = std::vector<Position>;

Ring box(double south, double west, double north, double east) {
  return {{south, west}, {south, east}, {north, east}, {north, west}, {south, west}};
}

TEST(AreaIndex, FindsTheAreasThatHoldAPoint) {
  AreaIndex index;
  // 0: a square with a hole; 1: its eastern neighbour; 2: a U open to the north, whose arms
  // reach past the others' latitudes; 3: a large area around all; 4: no edges at all.
  index.add({box(47.0, 9.0, 47.1, 9.1), box(47.04, 9.04, 47.06, 9.06)});
  index.add({box(47.0, 9.1, 47.1, 9.2)});
  index.add({{{47.0, 9.3},
              {47.0, 9.6},
              {47.3, 9.6},
              {47.3, 9.5},
              {47.1, 9.5},
              {47.1, 9.4},
              {47.3, 9.4},
              {47.3, 9.3}}});
  index.add({box(46.0, 8.0, 48.0, 10.0)});
  index.add({{{47.0, 9.0}, {47.0, 9.0}}});
  index.prepare();
  const struct {
    Position at;
    std::vector<std::uint32_t> areas;
  } cases[] = {
      {{47.02, 9.02}, {0, 3}}, {{47.05, 9.05}, {3}},     // in the hole
      {{47.05, 9.15}, {1, 3}}, {{47.05, 9.45}, {2, 3}},  // in the U's base
      {{47.2, 9.45}, {3}},                               // between its arms
      {{47.2, 9.55}, {2, 3}},                            // in an arm
      {{47.5, 8.5}, {3}},      {{50.0, 9.0}, {}},        // outside the grid
      {{-33.9, 151.2}, {}},
  };
  std::vector<std::uint32_t> found;
  for (const auto& c : cases) {
    index.containing(c.at, found);
    EXPECT_EQ(found, c.areas) << c.at.lat << ", " << c.at.lon;
  }
}

TEST(AreaIndex, ManyDetailedAreasKeepTheirBorders) {
  // A grid of 40 x 40 squares, each border drawn with many corners, as real boundaries are.
  AreaIndex index;
  constexpr int side = 40;
  constexpr double size = 0.01;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      const double south = 47 + r * size, west = 9 + c * size;
      Ring ring;
      for (int i = 0; i < 50; ++i) ring.push_back({south, west + size * i / 50});
      for (int i = 0; i < 50; ++i) ring.push_back({south + size * i / 50, west + size});
      for (int i = 0; i < 50; ++i) ring.push_back({south + size, west + size - size * i / 50});
      for (int i = 0; i < 50; ++i) ring.push_back({south + size - size * i / 50, west});
      index.add({ring});
    }
  }
  index.prepare();
  std::vector<std::uint32_t> found;
  for (int r = 0; r < side; r += 7) {
    for (int c = 0; c < side; c += 3) {
      index.containing({47 + (r + 0.3) * size, 9 + (c + 0.9) * size}, found);
      EXPECT_EQ(found, std::vector<std::uint32_t>{static_cast<std::uint32_t>(r * side + c)});
    }
  }
}

}  // namespace
}  // namespace pelsund
