// The sparse index of the nodes inside the background map's area: every node added is found
// at its location, and no other id is, whatever the order and the gaps of the ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "node_locations.h"

namespace tarvek::exporter {
namespace {

osmium::Location locationOf(osmium::object_id_type id) {
  return osmium::Location(static_cast<std::int32_t>(id % 1'000'003),
                          static_cast<std::int32_t>(id % 999'983));
}

TEST(NodeLocations, FindsEachNodeAddedAndNoOther) {
  struct Case {
    const char* what;
    std::vector<osmium::object_id_type> ids;
  };
  std::vector<osmium::object_id_type> dense(1000);
  for (std::size_t i = 0; i < dense.size(); ++i) dense[i] = 5000 + 3 * i;
  std::vector<osmium::object_id_type> shuffled = dense;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // Steps beyond 32 bits inside what would be one block, and ids near the largest.
  const std::vector<osmium::object_id_type> far = {1,
                                                   2,
                                                   4'294'967'297,
                                                   4'294'967'298,
                                                   13'000'000'000,
                                                   13'000'000'001,
                                                   (std::int64_t{1} << 62) + 5};
  const Case cases[] = {
      {"rising, many blocks", dense},
      {"out of order", shuffled},
      {"far apart", far},
      {"one", {42}},
      {"twice the same id", {10, 20, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NodeLocations nodes;
    for (const auto id : c.ids) nodes.add(id, locationOf(id));
    nodes.seal();
    const std::set<osmium::object_id_type> added(c.ids.begin(), c.ids.end());
    EXPECT_EQ(nodes.size(), added.size());
    for (const auto id : added) {
      const auto found = nodes.find(id);
      ASSERT_TRUE(found) << id;
      EXPECT_EQ(*found, locationOf(id)) << id;
      for (const auto near : {id - 1, id + 1, id + 4'294'967'296}) {
        if (!added.contains(near)) {
          EXPECT_FALSE(nodes.find(near)) << near;
        }
      }
    }
    EXPECT_FALSE(nodes.find(0));
    EXPECT_FALSE(nodes.find(-1));
  }
}

}  // namespace
}  // namespace tarvek::exporter
