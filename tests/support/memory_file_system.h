#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace tarvek::testsupport {

/// A `FileSystem` held in memory: one flat directory of files by name, no rights, no limits.
/// Lets a whole run go through the file seam without touching the disk (the fuzz targets
/// run thousands of them, the micro-benchmarks millions of lines).
class MemoryFileSystem : public FileSystem {
 public:
  /// The files by name, with their bytes. Tests may read and change them between calls.
  std::map<std::string, std::string> files;
  /// When set, a write succeeds and its bytes are dropped: a benchmark writes more lines than
  /// memory would hold.
  bool discardWrites = false;

  /// How many handles are open now.
  std::size_t openHandles() const noexcept { return handles_.size(); }

  /// A missing file opens as -ENOENT; a name holding "/" is no file of this directory.
  int open(const std::string& name, Access access) override;
  int create(const std::string& name) override;
  /// Only the directory itself exists: true for a name without "/".
  bool directoryExists(const std::string& name) override;
  std::int64_t read(int handle, void* into, std::size_t count) override;
  std::int64_t write(int handle, const void* from, std::size_t count) override;
  std::int64_t seek(int handle, std::int64_t offset, Origin origin) override;
  int truncate(int handle, std::int64_t length) override;
  int close(int handle) override;
  int remove(const std::string& name) override;
  /// Every file is regular and has one name while it is in `files`; its inode is told by its
  /// name.
  int status(int handle, Status& status) override;
  int statusOf(const std::string& name, Status& status) override;
  int openLocked(const std::string& name) override;

 private:
  struct Handle {
    std::string name;
    Access access;
    std::int64_t position = 0;
    bool locked = false;
  };

  Status statusOfFile(const std::string& name);

  /// The open handle, or nullptr.
  Handle* find(int handle);

  std::map<int, Handle> handles_;
  int nextHandle_ = 3;
};

}  // namespace tarvek::testsupport
