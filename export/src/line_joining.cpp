#include "line_joining.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace tarvek::exporter {
namespace {

/// A line ending at a node: which line, and whether at its first end.
struct EndAt {
  osmium::object_id_type node;
  std::size_t line;
  bool atFirst;
};

class Joiner {
 public:
  Joiner(std::vector<BaseShape>& lines, const std::vector<LineEnds>& ends)
      : lines_(lines), ends_(ends), used_(lines.size(), false) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      byNode_.push_back({ends[i].first, i, true});
      byNode_.push_back({ends[i].last, i, false});
    }
    std::sort(byNode_.begin(), byNode_.end(),
              [](const EndAt& a, const EndAt& b) { return a.node < b.node; });
  }

  std::vector<BaseShape> joined() {
    std::vector<BaseShape> result;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (used_[i]) continue;
      used_[i] = true;
      std::vector<Position> points = std::move(lines_[i].points);
      osmium::object_id_type last = ends_[i].last;
      osmium::object_id_type first = ends_[i].first;
      while (const auto next = partner(i, last)) {
        append(points, *next, last);
      }
      // Then backwards from its first end: the points reversed, extended, reversed back.
      std::reverse(points.begin(), points.end());
      while (const auto next = partner(i, first)) {
        append(points, *next, first);
      }
      std::reverse(points.begin(), points.end());
      result.push_back({lines_[i].kind, std::move(lines_[i].name), std::move(points)});
    }
    return result;
  }

 private:
  /// The one other line that ends at `node`, unused and of the kind and name of line `line`;
  /// none at a junction of more, or at a node only this chain ends at.
  std::optional<EndAt> partner(std::size_t line, osmium::object_id_type node) const {
    const auto [begin, end] =
        std::equal_range(byNode_.begin(), byNode_.end(), EndAt{node, 0, false},
                         [](const EndAt& a, const EndAt& b) { return a.node < b.node; });
    if (end - begin != 2) return std::nullopt;
    for (auto it = begin; it != end; ++it) {
      if (used_[it->line]) continue;
      const BaseShape& other = lines_[it->line];
      if (other.kind != lines_[line].kind || other.name != lines_[line].name) return std::nullopt;
      return *it;
    }
    return std::nullopt;
  }

  /// Appends line `next.line`, which ends at `node`, to `points`, which end at `node`, and moves
  /// `node` on to its far end.
  void append(std::vector<Position>& points, const EndAt& next, osmium::object_id_type& node) {
    used_[next.line] = true;
    std::vector<Position>& more = lines_[next.line].points;
    if (!next.atFirst) std::reverse(more.begin(), more.end());
    points.insert(points.end(), more.begin() + 1, more.end());
    more = {};
    node = next.atFirst ? ends_[next.line].last : ends_[next.line].first;
  }

  std::vector<BaseShape>& lines_;
  const std::vector<LineEnds>& ends_;
  std::vector<bool> used_;
  std::vector<EndAt> byNode_;
};

}  // namespace

std::vector<BaseShape> joinedLines(std::vector<BaseShape> lines,
                                   const std::vector<LineEnds>& ends) {
  return Joiner(lines, ends).joined();
}

}  // namespace tarvek::exporter
