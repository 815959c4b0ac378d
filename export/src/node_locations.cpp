#include "node_locations.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarvek::exporter {
namespace {

/// Nodes a block holds at most: a search looks through at most this many steps.
constexpr std::size_t blockSize = 64;

}  // namespace

void NodeLocations::add(osmium::object_id_type id, osmium::Location location) {
  if (!blocks_.empty()) {
    const Block& last = blocks_.back();
    const osmium::object_id_type lastId = last.first + nodes_.back().step;
    if (id <= lastId) inOrder_ = false;
    const auto step = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(last.first);
    if (id > lastId && nodes_.size() - last.begin < blockSize &&
        step <= std::numeric_limits<std::uint32_t>::max()) {
      nodes_.push_back({static_cast<std::uint32_t>(step), location});
      return;
    }
  }
  blocks_.push_back({id, nodes_.size()});
  nodes_.push_back({0, location});
}

void NodeLocations::seal() {
  if (inOrder_) return;
  // An extract not sorted by id (an XML file put together by hand, say): rebuilt in order.
  std::vector<std::pair<osmium::object_id_type, osmium::Location>> all;
  all.reserve(nodes_.size());
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t end = b + 1 < blocks_.size() ? blocks_[b + 1].begin : nodes_.size();
    for (std::size_t i = blocks_[b].begin; i < end; ++i) {
      all.emplace_back(blocks_[b].first + nodes_[i].step, nodes_[i].location);
    }
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nodes_.clear();
  blocks_.clear();
  inOrder_ = true;
  for (const auto& [id, location] : all) {
    // The first of several nodes of one id stands.
    if (!blocks_.empty() && id == blocks_.back().first + nodes_.back().step) continue;
    add(id, location);
  }
}

std::optional<osmium::Location> NodeLocations::find(osmium::object_id_type id) const {
  const auto after = std::upper_bound(
      blocks_.begin(), blocks_.end(), id,
      [](osmium::object_id_type wanted, const Block& block) { return wanted < block.first; });
  if (after == blocks_.begin()) return std::nullopt;
  const Block& block = *(after - 1);
  const auto step = static_cast<std::uint64_t>(id) - static_cast<std::uint64_t>(block.first);
  if (step > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto begin = nodes_.begin() + static_cast<std::ptrdiff_t>(block.begin);
  const auto end = after == blocks_.end()
                       ? nodes_.end()
                       : nodes_.begin() + static_cast<std::ptrdiff_t>(after->begin);
  const auto found =
      std::lower_bound(begin, end, static_cast<std::uint32_t>(step),
                       [](const Node& node, std::uint32_t wanted) { return node.step < wanted; });
  if (found == end || found->step != step) return std::nullopt;
  return found->location;
}

}  // namespace tarvek::exporter
