// Which areas hold a point: rings with holes, concave rings, neighbours sharing a border, held in
// memory and read back from a spill file alike.
#include "builder/area_index.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <functional>
#include <memory>

#include "builder/file_seam.h"
#include "data_error.h"
#include "support/scratch_directory.h"

namespace pelsund {
namespace {

using Ring = std::vector<Position>;

Ring box(double south, double west, double north, double east) {
  return {{south, west}, {south, east}, {north, east}, {north, west}, {south, west}};
}

class Reads : public FileSeam {
 public:
  bool fail = false;
  bool mayRead(std::size_t) override { return !fail; }
};

class AreaIndexTest : public ::testing::Test {
 protected:
  // An index that holds everything, and one that spills from its first edge on.
  std::vector<std::unique_ptr<AreaIndex>> both() {
    std::vector<std::unique_ptr<AreaIndex>> indexes;
    indexes.push_back(std::make_unique<AreaIndex>());
    indexes.push_back(std::make_unique<AreaIndex>(0, (scratch_.path() / "areas").string(), &seam_));
    return indexes;
  }
  testing::ScratchDirectory scratch_{"areas"};
  Reads seam_;
};

TEST_F(AreaIndexTest, FindsTheAreasThatHoldAPoint) {
  for (const auto& index : both()) {
    // 0: a square with a hole; 1: its eastern neighbour; 2: a U open to the north, whose arms
    // reach past the others' latitudes; 3: a large area around all; 4: no edges at all.
    index->add({box(47.0, 9.0, 47.1, 9.1), box(47.04, 9.04, 47.06, 9.06)});
    index->add({box(47.0, 9.1, 47.1, 9.2)});
    index->add({{{47.0, 9.3},
                 {47.0, 9.6},
                 {47.3, 9.6},
                 {47.3, 9.5},
                 {47.1, 9.5},
                 {47.1, 9.4},
                 {47.3, 9.4},
                 {47.3, 9.3}}});
    index->add({box(46.0, 8.0, 48.0, 10.0)});
    index->add({{{47.0, 9.0}, {47.0, 9.0}}});
    index->prepare();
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
    AreaIndex::Reader reader(*index);
    std::vector<std::uint32_t> found;
    for (const auto& c : cases) {
      reader.containing(c.at, found);
      EXPECT_EQ(found, c.areas) << c.at.lat << ", " << c.at.lon
                                << (index->spilled() ? " spilled" : "");
    }
  }
}

TEST_F(AreaIndexTest, ManyDetailedAreasKeepTheirBordersWhereverTheyAreHeld) {
  // A grid of 40 x 40 squares, each border drawn with many corners, as real boundaries are,
  // within a share that holds a tenth of them.
  constexpr int side = 40, corners = 100;  // a side: their records are read in runs of bands
  constexpr double size = 0.01;
  const auto fill = [&](AreaIndex& index) {
    for (int r = 0; r < side; ++r) {
      for (int c = 0; c < side; ++c) {
        const double south = 47 + r * size, west = 9 + c * size;
        Ring ring;
        for (int i = 0; i < corners; ++i) ring.push_back({south, west + size * i / corners});
        for (int i = 0; i < corners; ++i) ring.push_back({south + size * i / corners, west + size});
        for (int i = 0; i < corners; ++i)
          ring.push_back({south + size, west + size - size * i / corners});
        for (int i = 0; i < corners; ++i) ring.push_back({south + size - size * i / corners, west});
        index.add({ring});
      }
    }
    index.prepare();
  };
  AreaIndex held;
  fill(held);
  AreaIndex spilled(side * side * 4 * corners * 16 / 10, (scratch_.path() / "areas").string(),
                    &seam_);
  fill(spilled);
  ASSERT_FALSE(held.spilled());
  ASSERT_TRUE(spilled.spilled());
  AreaIndex::Reader fromMemory(held), fromFile(spilled);
  std::vector<std::uint32_t> inMemory, inFile;
  // Points in every square, on its borders and corners too, in an order that defeats the
  // reader's keeping of recent bands.
  for (int r = 0; r < side * 4; ++r) {
    for (int c = 0; c < side * 4; ++c) {
      const int row = r * 37 % (side * 4);
      const Position at{47 + row * size / 4, 9 + c * size / 4};
      fromMemory.containing(at, inMemory);
      fromFile.containing(at, inFile);
      ASSERT_EQ(inFile, inMemory) << at.lat << ", " << at.lon;
      if (row % 4 == 2 && c % 4 == 2) {
        EXPECT_EQ(inMemory,
                  std::vector<std::uint32_t>{static_cast<std::uint32_t>(row / 4 * side + c / 4)});
      }
    }
  }
  // A spill file that cannot be read fails the question, not answers it wrongly.
  seam_.fail = true;
  AreaIndex::Reader failing(spilled);
  EXPECT_THROW(failing.containing({47.005, 9.005}, inFile), DataError);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The heap in use, as glibc counts it.
std::size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

TEST_F(AreaIndexTest, HoldsItsEdgesWithinItsShare) {
  // 200 round areas of 15,000 corners each (a third of them kept, the rest too close): held
  // whole, their edges take 19 MB; within a share of 1 MiB they go to the spill file.
  std::vector<std::uint32_t> found;
  const std::size_t before = heapInUse();
  {
    AreaIndex index(std::size_t{1} << 20, (scratch_.path() / "areas").string(), &seam_);
    for (int a = 0; a < 200; ++a) {
      const double south = 47 + a / 20 * 0.1, west = 9 + a % 20 * 0.1;
      Ring ring;
      for (int i = 0; i < 15000; ++i) {
        const double angle = 2 * 3.141592653589793 * i / 15000;
        ring.push_back(
            {south + 0.05 + 0.04 * std::sin(angle), west + 0.05 + 0.04 * std::cos(angle)});
      }
      index.add({ring});
    }
    index.prepare();
    AreaIndex::Reader reader(index);
    reader.containing({47.05 + 0.3, 9.05 + 0.7}, found);
    EXPECT_LT(heapInUse() - before, std::size_t{4} << 20);
    EXPECT_TRUE(index.spilled());
  }
  EXPECT_EQ(found, std::vector<std::uint32_t>{67});
}
#endif

TEST_F(AreaIndexTest, AZigzagBorderIsNotCopiedIntoEveryBand) {
  // A ring of 4,000 edges each running from the south to the north end: in bands of four edges,
  // each would be stored a thousand times.
  Ring ring;
  for (int i = 0; i < 2000; ++i) {
    ring.push_back({47.0, 9.0 + i * 1e-4});
    ring.push_back({48.0, 9.0 + i * 1e-4 + 5e-5});
  }
  ring.push_back({48.5, 9.1});
  AreaIndex index(std::size_t{2} << 20, (scratch_.path() / "areas").string(), &seam_);
  index.add({ring});
  index.prepare();
  EXPECT_FALSE(index.spilled());
  AreaIndex::Reader reader(index);
  std::vector<std::uint32_t> found;
  // Between a rising and a falling edge, inside; between a falling and a rising one, outside.
  reader.containing({47.5, 9.0 + 5e-4 + 2.6e-5}, found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{0});
  reader.containing({47.5, 9.0 + 5e-4 + 7.6e-5}, found);
  EXPECT_EQ(found, std::vector<std::uint32_t>{});
}

}  // namespace
}  // namespace pelsund
