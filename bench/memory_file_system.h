#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "platform/file_system.h"

namespace tarvek::bench {

/// File services in memory, so a micro-benchmark measures Tarvek's own work and no system
/// call: every file named in `files` can be opened and read from its start; writes are counted
/// and dropped; any other name is a missing file until it is created.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  /// The bytes written so far, to every file together.
  std::size_t bytesWritten = 0;

  int open(const std::string& name, Access) override {
    const auto file = files.find(name);
    if (file == files.end()) return -ENOENT;
    const int handle = nextHandle_++;
    open_[handle] = {&file->second, 0};
    return handle;
  }
  int create(const std::string& name) override {
    return files.emplace(name, std::string()).second ? 0 : -EEXIST;
  }
  bool directoryExists(const std::string&) override { return true; }
  std::int64_t read(int handle, void* into, std::size_t count) override {
    Position& at = open_.at(handle);
    const std::size_t got = std::min(count, at.file->size() - at.offset);
    std::memcpy(into, at.file->data() + at.offset, got);
    at.offset += got;
    return static_cast<std::int64_t>(got);
  }
  std::int64_t write(int, const void*, std::size_t count) override {
    bytesWritten += count;
    return static_cast<std::int64_t>(count);
  }
  std::int64_t seek(int handle, std::int64_t offset, Origin origin) override {
    Position& at = open_.at(handle);
    const std::int64_t base = origin == Origin::start     ? 0
                              : origin == Origin::current ? static_cast<std::int64_t>(at.offset)
                                                          : static_cast<std::int64_t>(at.file->size());
    at.offset = static_cast<std::size_t>(base + offset);
    return static_cast<std::int64_t>(at.offset);
  }
  int truncate(int, std::int64_t) override { return 0; }
  int close(int handle) override {
    open_.erase(handle);
    return 0;
  }
  int remove(const std::string& name) override { return files.erase(name) == 1 ? 0 : -ENOENT; }

 private:
  struct Position {
    std::string* file;
    std::size_t offset;
  };
  std::map<int, Position> open_;
  int nextHandle_ = 3;
};

}  // namespace tarvek::bench
