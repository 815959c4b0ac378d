#include "platform/posix_unique_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tarvek {

int createUniqueFile(const std::string& stem, std::string& name) {
  std::string created = stem + "XXXXXX";
  const int handle = ::mkstemp(created.data());
  if (handle < 0) return -errno;
  // mkstemp makes the file for its owner alone. The umask can only be read by setting it; the
  // callers run on one thread, so nothing can create a file in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const bool modeSet = ::fchmod(handle, 0666 & ~mask) == 0;
  const int modeError = errno;
  ::close(handle);
  if (!modeSet) {
    ::unlink(created.c_str());
    return -modeError;
  }
  name = std::move(created);
  return 0;
}

}  // namespace tarvek
