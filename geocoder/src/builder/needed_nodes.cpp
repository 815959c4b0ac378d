#include "builder/needed_nodes.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace pelsund {
namespace {

// An id and its location take this much while a chunk is held.
constexpr std::size_t bytesPerNode = sizeof(std::uint64_t) + sizeof(osmium::Location);
// Tiny budgets, as tests give, still make progress.
constexpr std::size_t leastIds = 4;

}  // namespace

NeededNodes::NeededNodes(const BuildLimits& limits)
    : limits_(limits),
      ioBytes_(std::clamp<std::size_t>(limits.nodeShare() / 16, 256, std::size_t{1} << 20)),
      // The collected ids take half the share, so that their locations fit beside them.
      bufferIds_(std::max(limits.nodeShare() / bytesPerNode, leastIds)) {}

void NeededNodes::add(std::uint64_t id) {
  const std::vector<std::uint64_t>& ids = ids_.ids();
  // Grown by hand, so that the vector never holds more than the share allows.
  if (ids.size() == ids.capacity()) {
    ids_.reserve(std::min(std::max(ids.capacity() * 2, leastIds), bufferIds_));
  }
  ids_.add(id);
  if (ids.size() < bufferIds_) return;
  // Mostly repeats (the corners two ways share) leave room to go on; otherwise a run is full.
  if (ids_.compact() > bufferIds_ / 2) spillRun();
}

void NeededNodes::spillRun() {
  if (!runs_)
    runs_ =
        std::make_unique<SpillFile>(limits_.spillPrefix + ".node-runs", *limits_.seam, ioBytes_);
  const std::vector<std::uint64_t>& ids = ids_.ids();
  runs_->append(ids.data(), ids.size() * sizeof ids[0]);
  runEnds_.push_back(runs_->size());
  ids_.clear();
}

std::size_t NeededNodes::seal(std::size_t besides) {
  const std::size_t share = limits_.nodeShare() - std::min(limits_.nodeShare(), besides);
  ids_.compact();
  if (!runs_ && ids_.size() * bytesPerNode <= share) {
    // The room left for more ids goes back before the locations and the third pass's objects
    // take theirs.
    ids_.shrink();
    locations_.assign(ids_.ids().size(), osmium::Location{});
    return 1;
  }
  // Beside a chunk, the buffers of the way locations read and written.
  chunkIds_ = std::max((share - std::min(share, 2 * ioBytes_)) / bytesPerNode, leastIds);
  spillRun();
  // The collecting buffer goes back before the merge's buffers and each chunk take its room.
  ids_.shrink();
  merge();
  load(0);
  return static_cast<std::size_t>((total_ + chunkIds_ - 1) / chunkIds_);
}

void NeededNodes::merge() {
  runs_->flush();
  merged_ = std::make_unique<SpillFile>(limits_.spillPrefix + ".node-ids", *limits_.seam, ioBytes_);
  // The runs' buffers share what the collected ids took, now free.
  const std::size_t each = std::max<std::size_t>(
      (bufferIds_ * sizeof(std::uint64_t)) / (runEnds_.size() + 1), 8 * sizeof(std::uint64_t));
  std::vector<SpillReader<std::uint64_t>> readers;
  readers.reserve(runEnds_.size());
  std::uint64_t begin = 0;
  for (const std::uint64_t end : runEnds_) {
    readers.emplace_back(*runs_, begin, end, each);
    begin = end;
  }
  using Head = std::pair<std::uint64_t, std::size_t>;  // an id, the run it is from
  std::priority_queue<Head, std::vector<Head>, std::greater<Head>> heads;
  for (std::size_t run = 0; run < readers.size(); ++run) {
    std::uint64_t id = 0;
    if (readers[run].next(id)) heads.emplace(id, run);
  }
  bool any = false;
  std::uint64_t last = 0;
  while (!heads.empty()) {
    const auto [id, run] = heads.top();
    heads.pop();
    if (!any || id != last) {
      merged_->append(&id, sizeof id);
      ++total_;
    }
    any = true;
    last = id;
    std::uint64_t next = 0;
    if (readers[run].next(next)) heads.emplace(next, run);
  }
  merged_->flush();
  readers.clear();
  runs_.reset();
  runEnds_.clear();
}

void NeededNodes::load(std::size_t chunk) {
  noteHint_ = findHint_ = 0;
  if (!merged_) return;  // the one chunk, held since `seal`
  ids_.clear();
  const std::uint64_t first = static_cast<std::uint64_t>(chunk) * chunkIds_;
  const std::uint64_t end = std::min<std::uint64_t>(total_, first + chunkIds_);
  SpillReader<std::uint64_t> reader(*merged_, first * sizeof(std::uint64_t),
                                    end * sizeof(std::uint64_t), ioBytes_);
  ids_.reserve(static_cast<std::size_t>(end - first));
  // Read in sorted and once each, they need no compacting.
  for (std::uint64_t id = 0; reader.next(id);) ids_.add(id);
  locations_.assign(ids_.ids().size(), osmium::Location{});
}

}  // namespace pelsund
