#pragma once

#include <fcntl.h>

#include "platform/file_system.h"

namespace tarvek {

/// The file services of a POSIX system, with names taken relative to one directory.
class PosixFileSystem : public FileSystem {
 public:
  /// Names are resolved against `directory` (an open directory descriptor, kept open by the
  /// caller), by default the current directory.
  explicit PosixFileSystem(int directory = AT_FDCWD) noexcept : directory_(directory) {}

  /// A directory opens (and is closed again) as -EISDIR: it holds no text to read. A file that
  /// is neither opens for blocking reads and writes, though its open did not wait.
  int open(const std::string& name, Access access) override;
  int create(const std::string& name) override;
  bool directoryExists(const std::string& name) override;
  /// Reads once, repeating only when a signal interrupted the call.
  std::int64_t read(int handle, void* into, std::size_t count) override;
  /// Writes until all is written; a failure after some bytes made it reports their count.
  std::int64_t write(int handle, const void* from, std::size_t count) override;
  std::int64_t seek(int handle, std::int64_t offset, Origin origin) override;
  int truncate(int handle, std::int64_t length) override;
  int close(int handle) override;
  int remove(const std::string& name) override;
  int status(int handle, Status& status) override;
  int statusOf(const std::string& name, Status& status) override;
  int openLocked(const std::string& name) override;

 private:
  int directory_;
};

}  // namespace tarvek
