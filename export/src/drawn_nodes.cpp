#include "drawn_nodes.h"

#include <algorithm>
#include <array>
#include <bit>

namespace tarvek::exporter {
namespace {

/// Ranks of a way's inner nodes are 0 to 15; a line's ends rank 16 more for each step of
/// importance, so that lines lose their ends from the least important on.
constexpr int rankStep = 16;

/// An inner node at `index` along its way: every second node ranks 1 or more, every fourth 2
/// or more, and so on, so that thinning keeps nodes evenly spread along each way. The first
/// ranks highest.
std::uint8_t innerRank(std::size_t index) {
  return static_cast<std::uint8_t>(std::min(std::countr_zero(index), rankStep - 1));
}

/// The ends of line `wayId` of `importance`: above every inner node, and within an importance
/// by a hash of the way's id (half the lines at least 1, a quarter at least 2, ...).
std::uint8_t endRank(osmium::object_id_type wayId, int importance) {
  // splitmix64's finaliser, so that neighbouring ids spread.
  auto z = static_cast<std::uint64_t>(wayId) + 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  z ^= z >> 31;
  const int share = std::min(std::countr_zero(z), rankStep - 1);
  const int step = 1 + std::clamp(importance, 0, DrawnNodes::mostImportant);
  return static_cast<std::uint8_t>(rankStep * step + share);
}

}  // namespace

DrawnNodes::DrawnNodes(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 2)) {}

void DrawnNodes::addLine(osmium::object_id_type wayId, int importance,
                         std::span<const osmium::NodeRef> nodes) {
  if (nodes.empty()) return;
  const std::uint8_t ends = endRank(wayId, importance);
  add(nodes.front().ref(), ends);
  for (std::size_t i = 1; i + 1 < nodes.size(); ++i) add(nodes[i].ref(), innerRank(i));
  add(nodes.back().ref(), ends);
}

void DrawnNodes::addArea(std::span<const osmium::NodeRef> nodes) {
  for (std::size_t i = 0; i < nodes.size(); ++i) add(nodes[i].ref(), innerRank(i));
}

void DrawnNodes::add(osmium::object_id_type id, std::uint8_t rank) {
  if (rank < leastRank_) return;
  entries_.push_back({id, rank});
  if (entries_.size() < capacity_) return;
  merge();
  // Down to half, so that the next thinning is as many additions away.
  thin(capacity_ / 2);
}

void DrawnNodes::merge() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.id < b.id || (a.id == b.id && a.rank > b.rank);
  });
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](const Entry& a, const Entry& b) { return a.id == b.id; }),
                 entries_.end());
}

void DrawnNodes::thin(std::size_t most) {
  if (entries_.size() <= most) return;
  std::array<std::size_t, 256> perRank{};
  for (const Entry& entry : entries_) ++perRank[entry.rank];
  std::size_t left = entries_.size();
  while (left > most) left -= perRank[static_cast<std::size_t>(leastRank_++)];
  std::erase_if(entries_, [&](const Entry& entry) { return entry.rank < leastRank_; });
}

std::vector<osmium::object_id_type> DrawnNodes::sorted() && {
  merge();
  std::vector<osmium::object_id_type> ids;
  ids.reserve(entries_.size());
  for (const Entry& entry : entries_) ids.push_back(entry.id);
  entries_ = {};
  return ids;
}

}  // namespace tarvek::exporter
