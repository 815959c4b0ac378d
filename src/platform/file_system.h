#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvek {

/// The operating system's file services, as the file layer uses them: the one seam between the
/// run's files and the platform. Every call reports a failure as a negative errno value, so a
/// test can make any of them fail with the errno of its choice.
class FileSystem {
 public:
  enum class Access { readOnly, writeOnly, readWrite };
  enum class Origin { start, current, end };
  /// What kind of file a name or handle refers to.
  enum class Type { regular, directory, fifo, device, other };
  /// What the run needs to know of a file: which one it is, what kind, how many names it has.
  struct Status {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    Type type = Type::other;
    /// 0 once every name of the file was removed while it stayed open.
    std::uint64_t links = 0;
    std::int64_t size = 0;
  };

  virtual ~FileSystem() = default;

  /// Opens the existing file `name` with `access`; a handle of 0 or more, or -errno. An open
  /// with read access never waits: a FIFO without a writer opens at once (and is then no
  /// regular file, which `status` tells).
  virtual int open(const std::string& name, Access access) = 0;
  /// Creates `name` as a new empty file with ordinary permissions and closes it again;
  /// 0, or -errno (-EEXIST when it exists already).
  virtual int create(const std::string& name) = 0;
  /// Whether the directory that holds `name` exists (tells a missing file from a missing path).
  virtual bool directoryExists(const std::string& name) = 0;
  /// Reads up to `count` bytes; the number read (0 at the end of the file), or -errno.
  virtual std::int64_t read(int handle, void* into, std::size_t count) = 0;
  /// Writes up to `count` bytes; the number written (fewer when the disk is full), or -errno.
  virtual std::int64_t write(int handle, const void* from, std::size_t count) = 0;
  /// Moves the position; the new position from the start of the file, or -errno.
  virtual std::int64_t seek(int handle, std::int64_t offset, Origin origin) = 0;
  /// Cuts or extends the file to `length` bytes; 0, or -errno.
  virtual int truncate(int handle, std::int64_t length) = 0;
  /// Closes the handle (it is released even when this fails); 0, or -errno.
  virtual int close(int handle) = 0;
  /// Removes the file `name`; 0, or -errno.
  virtual int remove(const std::string& name) = 0;
  /// The status of the open file `handle`; 0, or -errno.
  virtual int status(int handle, Status& status) = 0;
  /// The status of the file `name` names, symbolic links followed; 0, or -errno.
  virtual int statusOf(const std::string& name, Status& status) = 0;
  /// Opens `name` for reading and writing, creating it empty (ordinary permissions) when it is
  /// missing, never through a symbolic link, and takes an exclusive lock on it without waiting.
  /// The lock goes with the handle's close, and with the process, however it ends. A handle, or
  /// -EWOULDBLOCK when another open holds the lock, or -errno.
  virtual int openLocked(const std::string& name) = 0;
};

}  // namespace tarvek
