#pragma once

#include <osmium/osm/location.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "builder/build_limits.h"
#include "builder/sorted_ids.h"
#include "builder/spill_file.h"

namespace pelsund {

/// The nodes that wanted ways use, and their locations as the extract gives them, within
/// `limits.nodeShare()` bytes. Where they fit, all are held at once; where not, their ids are
/// collected in sorted runs on disk, merged into one sorted list there, and taken in chunks of
/// consecutive ids, one chunk for each reading of the nodes. Nodes may come in any order.
class NeededNodes {
 public:
  explicit NeededNodes(const BuildLimits& limits);

  /// Adds the node `id`; repeats are kept once.
  void add(std::uint64_t id);
  /// After the last `add`: the number of chunks, 1 where every node fits at once beside the
  /// `besides` bytes that the third pass holds of its own share. Chunk 0 is then loaded.
  std::size_t seal(std::size_t besides);
  /// Takes chunk `chunk` (below what `seal` gave), no location known yet.
  void load(std::size_t chunk);
  /// Keeps `location` for node `id` where it is one of the chunk's.
  void note(std::uint64_t id, const osmium::Location& location) {
    if (const auto at = placeOf(id, noteHint_)) locations_[*at] = location;
  }
  /// The largest id of the chunk loaded, 0 where it has none.
  std::uint64_t lastId() const { return ids_.ids().empty() ? 0 : ids_.ids().back(); }
  /// The location kept for node `id`; invalid where it is none of the chunk's or was not read.
  osmium::Location locationOf(std::uint64_t id) {
    const auto at = placeOf(id, findHint_);
    return at ? locations_[*at] : osmium::Location{};
  }

 private:
  std::optional<std::size_t> placeOf(std::uint64_t id, std::size_t& hint) const {
    const std::vector<std::uint64_t>& ids = ids_.ids();
    if (ids.empty() || id < ids.front() || id > ids.back()) return std::nullopt;
    return ids_.find(id, hint);
  }
  void spillRun();
  void merge();

  BuildLimits limits_;
  std::size_t ioBytes_;                      // each file buffer
  std::size_t bufferIds_;                    // ids collected before they are compacted
  std::size_t chunkIds_ = 0;                 // ids a chunk holds, with their locations
  SortedIds ids_;                            // those collected, then those of the chunk
  std::vector<osmium::Location> locations_;  // by the place of the id in `ids_`
  std::unique_ptr<SpillFile> runs_;          // sorted runs, one after the other
  std::vector<std::uint64_t> runEnds_;       // the byte where each run ends
  std::unique_ptr<SpillFile> merged_;        // every id once, sorted
  std::uint64_t total_ = 0;                  // ids in `merged_`
  std::size_t noteHint_ = 0;
  std::size_t findHint_ = 0;
};

}  // namespace pelsund
