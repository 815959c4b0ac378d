/*
 * Maps file operations onto POSIX calls, with names resolved against directory_ and handles that
 * are plain descriptors the caller has to close. Failures come back as -errno, except that
 * directoryExists answers false and write prefers the count of bytes already written. Opens that
 * yield a handle, reads, writes and truncation start again when a signal interrupts them. The
 * object itself never changes between calls: a file's position and lock are kept by the system.
 */
#include "platform/posix_file_system.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvek {
namespace {

int openFlags(FileSystem::Access access) {
  switch (access) {
    case FileSystem::Access::readOnly:
      return O_RDONLY;
    case FileSystem::Access::writeOnly:
      return O_WRONLY;
    case FileSystem::Access::readWrite:
      break;
  }
  return O_RDWR;
}

int whence(FileSystem::Origin origin) {
  switch (origin) {
    case FileSystem::Origin::start:
      return SEEK_SET;
    case FileSystem::Origin::current:
      return SEEK_CUR;
    case FileSystem::Origin::end:
      break;
  }
  return SEEK_END;
}

FileSystem::Type typeOf(mode_t mode) {
  if (S_ISREG(mode)) return FileSystem::Type::regular;
  if (S_ISDIR(mode)) return FileSystem::Type::directory;
  if (S_ISFIFO(mode)) return FileSystem::Type::fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileSystem::Type::device;
  return FileSystem::Type::other;
}

void fill(FileSystem::Status& status, const struct stat& from) {
  status.device = from.st_dev;
  status.inode = from.st_ino;
  status.type = typeOf(from.st_mode);
  status.links = from.st_nlink;
  status.size = from.st_size;
}

}  // namespace

int PosixFileSystem::open(const std::string& name, Access access) {
  // A FIFO opened for reading would wait for a writer; only a regular file is read at once.
  const int noWait = access == Access::writeOnly ? 0 : O_NONBLOCK;
  int handle;
  do {
    handle = ::openat(directory_, name.c_str(), openFlags(access) | noWait | O_CLOEXEC | O_NOCTTY);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return -errno;
  struct stat status {};
  // A read-only open of a directory succeeds, so the type is checked afterwards. Should fstat
  // fail, the zeroed status matches no type and the handle is still returned.
  if (::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(handle);
    return -EISDIR;
  }
  // O_NONBLOCK was meant for the open alone. Left on, a later read from an idle terminal would
  // fail with EAGAIN instead of waiting.
  if (noWait != 0 && !S_ISREG(status.st_mode)) {
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
  }
  return handle;
}

int PosixFileSystem::create(const std::string& name) {
  // O_EXCL makes the check and the creation one step, so an existing file is never emptied or
  // reused.
  const int handle =
      ::openat(directory_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (handle < 0) return -errno;
  return ::close(handle) == 0 ? 0 : -errno;
}

bool PosixFileSystem::directoryExists(const std::string& name) {
  const auto slash = name.find_last_of('/');
  if (slash == std::string::npos) {
    struct stat status {};
    return ::fstatat(directory_, ".", &status, 0) == 0 && S_ISDIR(status.st_mode);
  }
  // For "a/b/list.txt" this is "a/b". For "/list.txt" the part before the slash is empty, and an
  // empty path would fail, so the root is named outright.
  const std::string directory = slash == 0 ? "/" : name.substr(0, slash);
  struct stat status {};
  return ::fstatat(directory_, directory.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

std::int64_t PosixFileSystem::read(int handle, void* into, std::size_t count) {
  ssize_t got;
  do {
    got = ::read(handle, into, count);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -errno : got;
}

std::int64_t PosixFileSystem::write(int handle, const void* from, std::size_t count) {
  const char* bytes = static_cast<const char*>(from);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(handle, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // With 100 bytes asked for and 60 written before the disk fills, the result is 60 and the
      // errno is dropped. A write that takes 0 bytes also stops here, or the loop might never end.
      if (done > 0 || put == 0) break;
      return -errno;
    }
    done += static_cast<std::size_t>(put);
  }
  return static_cast<std::int64_t>(done);
}

std::int64_t PosixFileSystem::seek(int handle, std::int64_t offset, Origin origin) {
  const off_t position = ::lseek(handle, offset, whence(origin));
  return position < 0 ? -errno : position;
}

int PosixFileSystem::truncate(int handle, std::int64_t length) {
  int result;
  do {
    result = ::ftruncate(handle, length);
  } while (result < 0 && errno == EINTR);
  return result < 0 ? -errno : 0;
}

int PosixFileSystem::close(int handle) {
  // Linux releases the descriptor even when close reports a failure; it is never retried.
  return ::close(handle) == 0 ? 0 : -errno;
}

int PosixFileSystem::remove(const std::string& name) {
  // Without AT_REMOVEDIR a directory is refused rather than removed.
  return ::unlinkat(directory_, name.c_str(), 0) == 0 ? 0 : -errno;
}

int PosixFileSystem::status(int handle, Status& status) {
  struct stat from {};
  if (::fstat(handle, &from) != 0) return -errno;
  fill(status, from);
  return 0;
}

int PosixFileSystem::statusOf(const std::string& name, Status& status) {
  struct stat from {};
  if (::fstatat(directory_, name.c_str(), &from, 0) != 0) return -errno;
  fill(status, from);
  return 0;
}

int PosixFileSystem::openLocked(const std::string& name) {
  int handle;
  do {
    handle = ::openat(directory_, name.c_str(),
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return -errno;
  int locked;
  do {
    // flock ties the lock to this open of the file, not to the process, so a second openLocked
    // from the same process is refused too.
    locked = ::flock(handle, LOCK_EX | LOCK_NB);
  } while (locked < 0 && errno == EINTR);
  if (locked < 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(handle);
    return -error;
  }
  return handle;
}

}  // namespace tarvek
