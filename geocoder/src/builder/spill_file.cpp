#include "builder/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data_error.h"

namespace pelsund {

SpillFile::SpillFile(std::string path, FileSeam& seam, std::size_t bufferBytes)
    : path_(std::move(path)), seam_(seam), buffer_(std::max<std::size_t>(bufferBytes, 1)) {
  // One left by a killed build of the same pid would be ours to reuse; O_EXCL after its removal
  // makes sure no link planted there is followed.
  ::unlink(path_.c_str());
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) fail("create");
  ::unlink(path_.c_str());
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SpillFile::fail(const char* what) const {
  throw DataError(std::string("cannot ") + what + " " + path_ + ": " + std::strerror(errno));
}

void SpillFile::append(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  size_ += size;
  while (size > 0) {
    if (buffered_ == buffer_.size()) flush();
    const std::size_t taken = std::min(size, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, bytes, taken);
    buffered_ += taken;
    bytes += taken;
    size -= taken;
  }
}

void SpillFile::flush() {
  std::size_t done = 0;
  while (done < buffered_) {
    const std::size_t left = buffered_ - done;
    if (!seam_.mayWrite(left)) {
      errno = ENOSPC;
      fail("write");
    }
    const ssize_t written = ::write(fd_, buffer_.data() + done, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      fail("write");
    }
    done += static_cast<std::size_t>(written);
  }
  buffered_ = 0;
}

void SpillFile::readAt(std::uint64_t offset, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    if (!seam_.mayRead(size)) {
      errno = EIO;
      fail("read");
    }
    const ssize_t read = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) {
      // Only what this build wrote is read back: a short file is damage, not an end.
      if (read == 0) errno = EIO;
      fail("read");
    }
    bytes += read;
    offset += static_cast<std::uint64_t>(read);
    size -= static_cast<std::size_t>(read);
  }
}

void SpillFile::clear() {
  buffered_ = 0;
  size_ = 0;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) fail("empty");
}

}  // namespace pelsund
