#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "index/spill_file.h"

namespace pelsund {

/// Records of a fixed size, given back in the order `Less` puts them in: held in memory up to a
/// budget, and beyond it written to a scratch file as sorted runs that are read back merged.
/// Records that `Less` holds equal come back in the order they were added.
template <typename T, typename Less>
class RecordSpill {
  static_assert(std::is_trivially_copyable_v<T>, "records go to the file as their bytes");

 public:
  /// Holds about `memory` bytes at most; the runs go to a `SpillFile` at `path`, made when the
  /// first one is written.
  RecordSpill(std::size_t memory, std::string path, FileSeam& seam, Less less = {})
      : path_(std::move(path)),
        seam_(seam),
        less_(std::move(less)),
        limit_(std::clamp<std::size_t>(memory / (sizeof(T) + sizeof(std::uint32_t)), 1,
                                       std::numeric_limits<std::uint32_t>::max())) {}

  /// Adds a record; call before the first `next`.
  void add(const T& record) {
    if (held_ == limit_) writeRun();
    if (held_ == chunks_.size() * perChunk) chunks_.push_back(std::make_unique<T[]>(perChunk));
    at(held_++) = record;
    ++added_;
  }

  /// How many records were added.
  std::uint64_t size() const { return added_; }
  /// How many sorted runs went to the file.
  std::size_t runs() const { return runs_.size(); }

  /// The next record in order, null after the last; valid until the next call. The first call
  /// ends the adding.
  const T* next() {
    if (!merging_) startMerge();
    if (runs_.empty()) return given_ < held_ ? &at(order_[given_++]) : nullptr;
    if (current_) {
      Run& run = runs_[*current_];
      if (++run.at < run.buffer.size() || refill(run)) pushHeap(*current_);
      current_.reset();
    }
    if (heap_.empty()) return nullptr;
    std::pop_heap(heap_.begin(), heap_.end(), after());
    current_ = heap_.back();
    heap_.pop_back();
    const Run& run = runs_[*current_];
    return &run.buffer[run.at];
  }

 private:
  // About 64 KiB a chunk, so that growing never copies what is held.
  static constexpr std::size_t perChunk =
      std::max<std::size_t>(1, std::size_t{65536} / sizeof(T));

  struct Run {
    std::uint64_t offset;  // of the first record not read yet
    std::uint64_t left;    // records not read yet
    std::vector<T> buffer;
    std::size_t at = 0;
  };

  T& at(std::size_t i) { return chunks_[i / perChunk][i % perChunk]; }

  // Orders what is held into `order_`.
  void sortHeld() {
    order_.resize(held_);
    for (std::uint32_t i = 0; i < held_; ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (less_(at(a), at(b))) return true;
      return !less_(at(b), at(a)) && a < b;
    });
  }

  void writeRun() {
    if (!file_) file_ = std::make_unique<SpillFile>(path_, seam_);
    sortHeld();
    std::vector<T> out;
    out.reserve(std::min(held_, perChunk));
    std::optional<std::uint64_t> start;
    for (std::size_t i = 0; i < held_; ++i) {
      out.push_back(at(order_[i]));
      if (out.size() == out.capacity() || i + 1 == held_) {
        const std::uint64_t offset = file_->append(out.data(), out.size() * sizeof(T));
        if (!start) start = offset;
        out.clear();
      }
    }
    runs_.push_back({*start, held_, {}});
    held_ = 0;
    order_.clear();
  }

  void startMerge() {
    merging_ = true;
    if (runs_.empty()) {
      sortHeld();
      return;
    }
    if (held_ > 0) writeRun();
    chunks_.clear();
    chunks_.shrink_to_fit();
    order_.shrink_to_fit();
    // The memory that held the records now buffers the runs.
    buffered_ = std::max<std::size_t>(1, limit_ / runs_.size());
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      if (refill(runs_[r])) pushHeap(r);
    }
  }

  // Reads the run's next records into its buffer; false when none are left.
  bool refill(Run& run) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(run.left, buffered_));
    run.buffer.resize(count);
    run.at = 0;
    if (count == 0) return false;
    file_->read(run.offset, run.buffer.data(), count * sizeof(T));
    run.offset += count * sizeof(T);
    run.left -= count;
    return true;
  }

  // For a heap whose top is the run with the least next record, of equal ones the first run.
  auto after() const {
    return [this](std::size_t a, std::size_t b) {
      const T& x = runs_[a].buffer[runs_[a].at];
      const T& y = runs_[b].buffer[runs_[b].at];
      if (less_(y, x)) return true;
      return !less_(x, y) && a > b;
    };
  }
  void pushHeap(std::size_t run) {
    heap_.push_back(run);
    std::push_heap(heap_.begin(), heap_.end(), after());
  }

  std::string path_;
  FileSeam& seam_;
  Less less_;
  std::size_t limit_;  // records held at once
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t held_ = 0;
  std::vector<std::uint32_t> order_;  // of the records held, once sorted
  std::uint64_t added_ = 0;
  std::unique_ptr<SpillFile> file_;
  std::vector<Run> runs_;
  std::size_t buffered_ = 0;  // records a run's buffer takes at once
  std::vector<std::size_t> heap_;
  std::optional<std::size_t> current_;  // the run of the record given last
  std::size_t given_ = 0;               // of those held, when no run was written
  bool merging_ = false;
};

}  // namespace pelsund
