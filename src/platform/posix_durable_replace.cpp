#include "platform/posix_durable_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace tarvek {
namespace {

/// fsync(2) of the file or folder at `path`, opened for reading alone; 0 or -errno.
int syncPath(const std::string& path, int flags) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
  if (handle < 0) return -errno;
  const int synced = ::fsync(handle) == 0 ? 0 : -errno;
  ::close(handle);
  return synced;
}

}  // namespace

int replaceDurably(const std::string& temporary, const std::string& target) {
  if (const int synced = syncPath(temporary, 0); synced != 0) return synced;
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return -errno;
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  return syncPath(folder.empty() ? "." : folder.string(), O_DIRECTORY);
}

}  // namespace tarvek
