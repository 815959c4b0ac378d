/*
 * Keeps each file's bytes in a map by name and gives out handles that hold a name, an access mode
 * and a position. Reads and writes look the bytes up by name each time, so two handles on one file
 * see each other's changes while each keeps its own position. Failures come back as negative errno
 * values.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace tarvek::testsupport {

// The pointer stays valid while other handles come and go, but not after this handle is closed.
MemoryFileSystem::Handle* MemoryFileSystem::find(int handle) {
  const auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::open(const std::string& name, Access access) {
  if (name.find('/') != std::string::npos) return -ENOENT;
  if (!files.contains(name)) return -ENOENT;
  // Numbers are not reused after a close, so a stale handle gets -EBADF instead of reaching
  // another file.
  handles_[nextHandle_] = Handle{name, access};
  return nextHandle_++;
}

// Gives 0, not a handle: the caller has to open the new file itself. An existing file is refused
// and keeps its bytes.
int MemoryFileSystem::create(const std::string& name) {
  if (name.find('/') != std::string::npos) return -ENOENT;
  if (files.contains(name)) return -EEXIST;
  files[name];
  return 0;
}

bool MemoryFileSystem::directoryExists(const std::string& name) {
  return name.find('/') == std::string::npos;
}

std::int64_t MemoryFileSystem::read(int handle, void* into, std::size_t count) {
  Handle* open = find(handle);
  if (open == nullptr) return -EBADF;
  if (open->access == Access::writeOnly) return -EBADF;
  const std::string& bytes = files[open->name];
  // A seek may leave the position past the end, which reads as end of file. Without this check the
  // unsigned subtraction below would wrap: 5 bytes at position 7.
  if (open->position >= static_cast<std::int64_t>(bytes.size())) return 0;
  const std::size_t from = static_cast<std::size_t>(open->position);
  const std::size_t got = std::min(count, bytes.size() - from);
  std::memcpy(into, bytes.data() + from, got);
  open->position += static_cast<std::int64_t>(got);
  return static_cast<std::int64_t>(got);
}

std::int64_t MemoryFileSystem::write(int handle, const void* from, std::size_t count) {
  Handle* open = find(handle);
  if (open == nullptr) return -EBADF;
  if (open->access == Access::readOnly) return -EBADF;
  // The position stays where it was too, so a later seek from the current place does not count
  // dropped bytes.
  if (discardWrites) return static_cast<std::int64_t>(count);
  std::string& bytes = files[open->name];
  const std::size_t at = static_cast<std::size_t>(open->position);
  // A gap left by a seek is filled with zeros: 2 bytes written at position 5 of a 3-byte file make
  // it 7 long, with bytes 3 and 4 zero.
  if (bytes.size() < at + count) bytes.resize(at + count, '\0');
  std::memcpy(bytes.data() + at, from, count);
  open->position += static_cast<std::int64_t>(count);
  return static_cast<std::int64_t>(count);
}

std::int64_t MemoryFileSystem::seek(int handle, std::int64_t offset, Origin origin) {
  Handle* open = find(handle);
  if (open == nullptr) return -EBADF;
  std::int64_t base = 0;
  if (origin == Origin::current) base = open->position;
  if (origin == Origin::end) base = static_cast<std::int64_t>(files[open->name].size());
  // Checked before the position is touched, so a refused seek leaves the handle where it was.
  if (base + offset < 0) return -EINVAL;
  open->position = base + offset;
  return open->position;
}

int MemoryFileSystem::truncate(int handle, std::int64_t length) {
  Handle* open = find(handle);
  if (open == nullptr || open->access == Access::readOnly) return -EBADF;
  if (length < 0) return -EINVAL;
  // A greater length extends the file with zeros. Open handles keep their positions, even past a
  // new, shorter end.
  files[open->name].resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

int MemoryFileSystem::close(int handle) { return handles_.erase(handle) == 1 ? 0 : -EBADF; }

int MemoryFileSystem::remove(const std::string& name) {
  if (name.find('/') != std::string::npos) return -ENOENT;
  return files.erase(name) == 1 ? 0 : -ENOENT;
}

// Also answers for a name no longer in `files`: a handle whose file was removed reports 0 links
// and size 0.
FileSystem::Status MemoryFileSystem::statusOfFile(const std::string& name) {
  const auto file = files.find(name);
  Status status;
  status.device = 1;
  status.inode = std::hash<std::string>()(name);
  status.type = Type::regular;
  status.links = file == files.end() ? 0 : 1;
  status.size = file == files.end() ? 0 : static_cast<std::int64_t>(file->second.size());
  return status;
}

int MemoryFileSystem::status(int handle, Status& status) {
  Handle* open = find(handle);
  if (open == nullptr) return -EBADF;
  status = statusOfFile(open->name);
  return 0;
}

int MemoryFileSystem::statusOf(const std::string& name, Status& status) {
  if (name.find('/') != std::string::npos || !files.contains(name)) return -ENOENT;
  status = statusOfFile(name);
  return 0;
}

int MemoryFileSystem::openLocked(const std::string& name) {
  if (name.find('/') != std::string::npos) return -ENOENT;
  // The lock lives in the handle entry, so closing that handle frees it. Handles from plain `open`
  // neither hold a lock nor block one.
  for (const auto& [number, open] : handles_) {
    if (open.locked && open.name == name) return -EWOULDBLOCK;
  }
  // Creates the file when it is missing and leaves an existing one's bytes alone.
  files[name];
  handles_[nextHandle_] = Handle{name, Access::readWrite, 0, true};
  return nextHandle_++;
}

}  // namespace tarvek::testsupport
