#pragma once

#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tarvek::exporter {

/// The locations of the nodes an extract holds inside the background map's area, by id, in
/// about 12 bytes a node: ids as 32-bit steps from the first id of a block of up to 64, each
/// beside its location as osmium stores it. Storage grows in small chunks, never by copying
/// all it holds.
class NodeLocations {
 public:
  /// Notes node `id` at `location`; ids come in rising order, as an extract lists its nodes,
  /// or `seal` sorts them.
  void add(osmium::object_id_type id, osmium::Location location);
  /// Makes `find` ready, once every node is added.
  void seal();
  /// The location of node `id`, none when it was not added. Only after `seal`.
  std::optional<osmium::Location> find(osmium::object_id_type id) const;
  std::size_t size() const noexcept { return nodes_.size(); }

 private:
  struct Node {
    std::uint32_t step;  // from its block's first id
    osmium::Location location;
  };
  struct Block {
    osmium::object_id_type first;
    std::size_t begin;  // its first node in `nodes_`
  };

  std::deque<Node> nodes_;
  std::vector<Block> blocks_;
  bool inOrder_ = true;
};

}  // namespace tarvek::exporter
