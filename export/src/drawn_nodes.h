#pragma once

#include <osmium/osm/node_ref.hpp>
#include <osmium/osm/types.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvek::exporter {

/// The nodes a wide view draws of its ways, at most `capacity` of them whatever the extract
/// holds. While they fit, every node of every way; else every second, fourth, eighth ... node
/// of each way counted from its start, and always a line's two ends; where the ends alone do
/// not fit, those of the most important lines, and of one importance only the lines a hash of
/// their id picks. An area's outline has no ends kept apart: a pond too small to see goes
/// whole, a lake keeps its shape. A node shared by ways is kept when one of them keeps it.
/// Which nodes are kept does not depend on the order the ways come in.
class DrawnNodes {
 public:
  /// The most importance a line can have.
  static constexpr int mostImportant = 14;

  explicit DrawnNodes(std::size_t capacity);

  /// Notes the nodes `nodes` of line `wayId` of `importance` (0 to `mostImportant`), in their
  /// order along it.
  void addLine(osmium::object_id_type wayId, int importance,
               std::span<const osmium::NodeRef> nodes);
  /// Notes the nodes `nodes` of an area's outline, in their order along it.
  void addArea(std::span<const osmium::NodeRef> nodes);

  /// The ids kept, sorted, once each, at most `capacity`.
  std::vector<osmium::object_id_type> sorted() &&;

 private:
  struct Entry {
    osmium::object_id_type id;
    /// A line's ends outrank every other node, and ends of a more important line those of a
    /// lesser.
    std::uint8_t rank;
  };

  void add(osmium::object_id_type id, std::uint8_t rank);
  /// Sorts by id, one entry an id with its highest rank.
  void merge();
  /// Drops the lowest ranks until at most `most` entries are left; only after `merge`.
  void thin(std::size_t most);

  std::size_t capacity_;
  /// Entries ranked below it are no longer kept.
  int leastRank_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace tarvek::exporter
