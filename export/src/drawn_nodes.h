#pragma once

#include <osmium/osm/node_ref.hpp>
#include <osmium/osm/types.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "basemap.h"

namespace tarvek::exporter {

/// The nodes a wide view draws of its ways, at most `capacity` of them whatever the extract
/// holds. While they fit, every node of every way; else every second, fourth, eighth ... node
/// of each way counted from its start, and always its two ends; where the ends alone do not
/// fit, those of the most important kinds, and of a kind only the ways a hash of their id
/// picks. A node shared by ways is kept when one of them keeps it. Which nodes are kept does
/// not depend on the order the ways come in.
class DrawnNodes {
 public:
  explicit DrawnNodes(std::size_t capacity);

  /// Notes the nodes `nodes` of way `wayId`, drawn as `kind`, in their order along it.
  void addWay(osmium::object_id_type wayId, BaseKind kind, std::span<const osmium::NodeRef> nodes);

  /// The ids kept, sorted, once each, at most `capacity`.
  std::vector<osmium::object_id_type> sorted() &&;

 private:
  struct Entry {
    osmium::object_id_type id;
    /// Ends outrank every other node, and ends of a more important kind those of a lesser.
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
