#include "index/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data_error.h"

namespace pelsund {

SpillFile::SpillFile(std::string path, FileSeam& seam) : path_(std::move(path)), seam_(seam) {
  // O_EXCL with O_NOFOLLOW: only a new regular file, never one that a link points to.
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) fail("create", errno);
  if (::unlink(path_.c_str()) != 0) {
    const int error = errno;
    ::close(fd_);
    fail("remove", error);
  }
}

SpillFile::~SpillFile() { ::close(fd_); }

void SpillFile::fail(const char* what, int error) const {
  throw DataError(std::string("cannot ") + what + " the scratch file " + path_ + ": " +
                  std::strerror(error));
}

std::uint64_t SpillFile::append(const void* data, std::size_t size) {
  const std::uint64_t start = size_;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    if (!seam_.mayWrite(size)) fail("write", ENOSPC);
    const ssize_t written = ::pwrite(fd_, bytes, size, static_cast<off_t>(size_));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) fail("write", written < 0 ? errno : ENOSPC);
    bytes += written;
    size -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
  return start;
}

void SpillFile::read(std::uint64_t offset, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  // What was appended is read back only; anything else is a fault of the caller's bookkeeping.
  if (offset > size_ || size > size_ - offset) fail("read", EINVAL);
  while (size > 0) {
    if (!seam_.mayRead(size)) fail("read", EIO);
    const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) fail("read", got < 0 ? errno : EIO);
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace pelsund
