#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "builder/spill_file.h"

namespace pelsund {

/// Records of a fixed size, given back in the order `Less` puts them in: held in memory up to a
/// budget, and beyond it written to a scratch file as sorted runs that are read back merged.
/// `Less` must tell any two records apart (as by the order they were read): of two it holds
/// equal, either may come first.
template <typename T, typename Less>
class RecordSpill {
  static_assert(std::is_trivially_copyable_v<T>, "records go to the file as their bytes");

 public:
  /// Holds about `memory` bytes at most; the runs go to a `SpillFile` at `path` through `seam`,
  /// made when the first one is written.
  RecordSpill(std::size_t memory, std::string path, FileSeam* seam, Less less = {})
      : path_(std::move(path)),
        seam_(seam),
        less_(std::move(less)),
        limit_(std::max<std::size_t>(1, memory / sizeof(T))) {}

  /// Adds a record; call before the first `next`.
  void add(const T& record) {
    // Reserved whole: pages are taken only as they are filled, and growing never copies.
    if (records_.capacity() == 0) records_.reserve(limit_);
    if (records_.size() == limit_) writeRun();
    records_.push_back(record);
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
    if (runs_.empty()) return given_ < records_.size() ? &records_[given_++] : nullptr;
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
  static constexpr std::size_t writeBuffer = std::size_t{64} << 10;

  struct Run {
    std::uint64_t offset;  // of the first record not read yet
    std::uint64_t left;    // records not read yet
    std::vector<T> buffer;
    std::size_t at = 0;
  };

  void writeRun() {
    if (!file_) file_ = std::make_unique<SpillFile>(path_, *seam_, writeBuffer);
    std::sort(records_.begin(), records_.end(), less_);
    runs_.push_back({file_->size(), records_.size(), {}});
    file_->append(records_.data(), records_.size() * sizeof(T));
    file_->flush();
    records_.clear();
  }

  void startMerge() {
    merging_ = true;
    if (runs_.empty()) {
      std::sort(records_.begin(), records_.end(), less_);
      return;
    }
    if (!records_.empty()) writeRun();
    records_ = {};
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
    file_->readAt(run.offset, run.buffer.data(), count * sizeof(T));
    run.offset += count * sizeof(T);
    run.left -= count;
    return true;
  }

  // For a heap whose top is the run with the least next record.
  auto after() const {
    return [this](std::size_t a, std::size_t b) {
      return less_(runs_[b].buffer[runs_[b].at], runs_[a].buffer[runs_[a].at]);
    };
  }
  void pushHeap(std::size_t run) {
    heap_.push_back(run);
    std::push_heap(heap_.begin(), heap_.end(), after());
  }

  std::string path_;
  FileSeam* seam_;
  Less less_;
  std::size_t limit_;       // records held at once
  std::vector<T> records_;  // held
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
