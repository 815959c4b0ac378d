#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "index/file_seam.h"

namespace pelsund {

/// A scratch file of a build for what outgrows its memory. It is created at `path` readable by
/// its owner alone and unlinked at once, so that no other process finds it and it goes with
/// the process however that ends. Reads and writes pass through the seam; each failure throws
/// `DataError` naming the file.
class SpillFile {
 public:
  SpillFile(std::string path, FileSeam& seam);
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  /// Writes `size` bytes at the end of the file; returns where they start.
  std::uint64_t append(const void* data, std::size_t size);
  /// Reads `size` bytes at `offset`, all of which were appended before.
  void read(std::uint64_t offset, void* data, std::size_t size);

 private:
  [[noreturn]] void fail(const char* what, int error) const;

  std::string path_;
  FileSeam& seam_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace pelsund
