// The nodes a wide basemap keeps of its ways: never more than its capacity, the ends of each
// line before its inner nodes, the inner nodes evenly along it, the most important lines last
// to go, areas thinned as a whole, and the same nodes whatever order the ways come in.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "drawn_nodes.h"

namespace tarvek::exporter {
namespace {

/// A line of an importance, or an area's outline (importance none).
struct Way {
  osmium::object_id_type id;
  std::optional<int> importance;
  std::vector<osmium::NodeRef> nodes;
};

/// `count` ways with `length` nodes each, every node its own, ids from `firstWay`.
std::vector<Way> ways(int count, int length, std::optional<int> importance,
                      osmium::object_id_type firstWay) {
  std::vector<Way> list;
  for (int w = 0; w < count; ++w) {
    Way way{firstWay + w, importance, {}};
    for (int i = 0; i < length; ++i) way.nodes.emplace_back((firstWay + w) * 10'000 + i);
    list.push_back(std::move(way));
  }
  return list;
}

std::vector<osmium::object_id_type> kept(const std::vector<Way>& list, std::size_t capacity) {
  DrawnNodes nodes(capacity);
  for (const Way& way : list) {
    if (way.importance) {
      nodes.addLine(way.id, *way.importance, way.nodes);
    } else {
      nodes.addArea(way.nodes);
    }
  }
  return std::move(nodes).sorted();
}

bool has(const std::vector<osmium::object_id_type>& ids, const osmium::NodeRef& node) {
  return std::binary_search(ids.begin(), ids.end(), node.ref());
}

TEST(DrawnNodes, ThinsEachWayEvenlyKeepingItsEndsWithinTheCapacity) {
  const struct {
    const char* what;
    int ways;
    int length;
    std::size_t capacity;
  } cases[] = {
      {"all fit", 5, 40, 1000},
      {"thinned", 50, 300, 1000},
      {"thinned hard, short ways", 200, 9, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Way> list = ways(c.ways, c.length, 6, 1);
    const auto ids = kept(list, c.capacity);
    ASSERT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_LE(ids.size(), c.capacity);
    if (static_cast<std::size_t>(c.ways * c.length) <= c.capacity) {
      EXPECT_EQ(ids.size(), static_cast<std::size_t>(c.ways * c.length));
    }
    // One step for all ways: every node at a multiple of it along its way, and the ends.
    std::set<std::size_t> steps;
    for (const Way& way : list) {
      EXPECT_TRUE(has(ids, way.nodes.front()) && has(ids, way.nodes.back()));
      std::vector<std::size_t> at;
      for (std::size_t i = 1; i + 1 < way.nodes.size(); ++i) {
        if (has(ids, way.nodes[i])) at.push_back(i);
      }
      const std::size_t step = at.empty() ? way.nodes.size() : at.front();
      steps.insert(step);
      for (std::size_t k = 0; k < at.size(); ++k) EXPECT_EQ(at[k], (k + 1) * step);
      if (!at.empty()) {
        EXPECT_GT(at.back() + step, way.nodes.size() - 2);
      }
    }
    EXPECT_EQ(steps.size(), 1u);
  }
}

TEST(DrawnNodes, WhereTheEndsDoNotFitTheLesserLinesAndSmallAreasGoFirst) {
  // Ponds of 6 nodes, closed; lesser and more important lines of 5.
  std::vector<Way> list = ways(300, 6, std::nullopt, 1);
  for (Way& pond : list) pond.nodes.back() = pond.nodes.front();
  for (Way& way : ways(300, 5, 4, 1000)) list.push_back(std::move(way));
  for (Way& way : ways(300, 5, 8, 2000)) list.push_back(std::move(way));
  const auto ids = kept(list, 400);
  EXPECT_LE(ids.size(), 400u);
  std::size_t importantLines = 0;
  for (const Way& way : list) {
    const bool front = has(ids, way.nodes.front());
    EXPECT_FALSE(has(ids, way.nodes[2]));
    if (!way.importance) {
      EXPECT_FALSE(front);
      continue;
    }
    // A line keeps both its ends or neither.
    EXPECT_EQ(front, has(ids, way.nodes.back()));
    if (*way.importance == 4) {
      EXPECT_FALSE(front);
    }
    if (*way.importance == 8 && front) ++importantLines;
  }
  EXPECT_GT(importantLines, 50u);
}

TEST(DrawnNodes, KeepsTheSameNodesInAnyOrderAndANodeAnyOfItsWaysKeeps) {
  std::vector<Way> list = ways(60, 100, 3, 1);
  // A short river that ends on an inner node of the first street, at an odd place.
  list.push_back({500, 4, {osmium::NodeRef(777), list[0].nodes[51]}});
  const auto forward = kept(list, 500);
  std::reverse(list.begin(), list.end());
  EXPECT_EQ(kept(list, 500), forward);
  EXPECT_TRUE(has(forward, osmium::NodeRef(777)));
  EXPECT_TRUE(has(forward, list.back().nodes[51]));
  EXPECT_FALSE(has(forward, list.back().nodes[53]));
}

}  // namespace
}  // namespace tarvek::exporter
