/*
 * Swaps a finished file into the place of another through a replaceable set of system calls,
 * turning errno into the message when a step fails.
 */
#include "disk/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "data_error.h"

namespace pelsund {

int ReplaceSeam::rename(const char* from, const char* to) { return std::rename(from, to); }

int ReplaceSeam::sync(const char* path) {
  // Opening for reading is enough for fsync and also works for a directory, which cannot be opened
  // for writing.
  const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int result = ::fsync(descriptor);
  // close may change errno, so the error of fsync is kept and put back for the caller.
  const int error = errno;
  ::close(descriptor);
  errno = error;
  return result;
}

ReplaceSeam& systemReplaceSeam() {
  static ReplaceSeam system;
  return system;
}

void replaceFile(const std::string& temporary, const std::string& target, ReplaceSeam& seam) {
  if (seam.sync(temporary.c_str()) != 0) {
    throw DataError("cannot write " + temporary + " to the disk: " + std::strerror(errno));
  }
  if (seam.rename(temporary.c_str(), target.c_str()) != 0) {
    throw DataError("cannot rename " + temporary + " to " + target + ": " + std::strerror(errno));
  }
  // A bare file name has an empty parent path; made absolute, it yields the current directory.
  seam.sync(std::filesystem::absolute(target).parent_path().c_str());
}

}  // namespace pelsund
