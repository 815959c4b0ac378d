#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/file_seam.h"

namespace pelsund {

/// A temporary file for what a build cannot hold in memory. It is made private (0600) at
/// `path` and unlinked at once, so that it is gone however the build ends, a kill included;
/// its name stays for the diagnostics. Written by appending through a buffer, read at any
/// offset; every write and read asks `seam` first. Throws `DataError` naming `path` when the
/// file cannot be made, written or read.
class SpillFile {
 public:
  SpillFile(std::string path, FileSeam& seam, std::size_t bufferBytes);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  /// Adds `size` bytes at the end.
  void append(const void* data, std::size_t size);
  /// Writes out what the buffer holds, so that reads see every byte appended.
  void flush();
  /// The bytes appended so far.
  std::uint64_t size() const { return size_; }
  /// Reads exactly `size` bytes at `offset`, which must lie within what was flushed.
  void readAt(std::uint64_t offset, void* data, std::size_t size);
  /// Empties the file, to be written anew.
  void clear();

 private:
  [[noreturn]] void fail(const char* what) const;

  std::string path_;
  FileSeam& seam_;
  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t buffered_ = 0;
  std::uint64_t size_ = 0;
};

/// Reads the values of type `T` from bytes `begin` to `end` of a spill file in order, through
/// a buffer of about `bufferBytes`.
template <typename T>
class SpillReader {
 public:
  SpillReader(SpillFile& file, std::uint64_t begin, std::uint64_t end, std::size_t bufferBytes)
      : file_(file),
        next_(begin),
        end_(end),
        buffer_(std::max<std::size_t>(1, bufferBytes / sizeof(T))) {}

  /// The next value into `value`; false after the last.
  bool next(T& value) {
    if (at_ == held_) {
      if (next_ >= end_) return false;
      held_ = static_cast<std::size_t>(
          std::min<std::uint64_t>(buffer_.size(), (end_ - next_) / sizeof(T)));
      if (held_ == 0) return false;
      file_.readAt(next_, buffer_.data(), held_ * sizeof(T));
      next_ += held_ * sizeof(T);
      at_ = 0;
    }
    value = buffer_[at_++];
    return true;
  }

 private:
  SpillFile& file_;
  std::uint64_t next_;
  std::uint64_t end_;
  std::vector<T> buffer_;
  std::size_t held_ = 0;
  std::size_t at_ = 0;
};

}  // namespace pelsund
