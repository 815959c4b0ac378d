// Lines of the background map that meet end to end: joined into one where only the two of
// them end, of one kind and name, and never across a junction or into a loop without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "line_joining.h"

namespace tarvek::exporter {
namespace {

/// Node `id` lies at latitude `id`, longitude `id`: a line's nodes can be read back from it.
struct Piece {
  BaseKind kind;
  std::string name;
  std::vector<int> nodes;
};

std::vector<std::vector<int>> joinedNodes(const std::vector<Piece>& pieces) {
  std::vector<BaseShape> lines;
  std::vector<LineEnds> ends;
  for (const Piece& piece : pieces) {
    BaseShape line{piece.kind, piece.name, {}};
    for (const int id : piece.nodes) line.points.push_back({double(id), double(id)});
    lines.push_back(std::move(line));
    ends.push_back({piece.nodes.front(), piece.nodes.back()});
  }
  std::vector<std::vector<int>> result;
  for (const BaseShape& line : joinedLines(std::move(lines), ends)) {
    std::vector<int> nodes;
    for (const Position& at : line.points) nodes.push_back(static_cast<int>(at.latitude));
    // Read in the direction of its lower end, so that either way round compares equal.
    if (nodes.back() < nodes.front()) std::reverse(nodes.begin(), nodes.end());
    result.push_back(std::move(nodes));
  }
  std::sort(result.begin(), result.end());
  return result;
}

TEST(LineJoining, JoinsLinesThatMeetEndToEndOnlyWhereNothingElseEnds) {
  const BaseKind road = BaseKind::trunkRoad;
  const struct {
    const char* what;
    std::vector<Piece> pieces;
    std::vector<std::vector<int>> lines;
  } cases[] = {
      {"a road in three ways, out of order, one the other way round",
       {{road, "A 1", {5, 6, 7}}, {road, "A 1", {3, 4, 1}}, {road, "A 1", {5, 3}}},
       {{1, 4, 3, 5, 6, 7}}},
      {"three ways meeting at a junction stay apart",
       {{road, "", {1, 2}}, {road, "", {2, 3}}, {road, "", {2, 4}}},
       {{1, 2}, {2, 3}, {2, 4}}},
      {"another name or kind stays apart",
       {{road, "A 1", {1, 2}}, {road, "A 2", {2, 3}}, {BaseKind::river, "A 2", {3, 4}}},
       {{1, 2}, {2, 3}, {3, 4}}},
      {"a ring of two ways is one line, closed",
       {{road, "", {1, 2, 3}}, {road, "", {3, 4, 1}}},
       {{1, 2, 3, 4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(joinedNodes(c.pieces), c.lines);
  }
}

}  // namespace
}  // namespace tarvek::exporter
