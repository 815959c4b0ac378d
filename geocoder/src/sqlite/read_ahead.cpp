#include "sqlite/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelsund {
namespace {

// The kernel reads at most its read-ahead window for one piece of advice; this many bytes a
// time reach past a large window and give each piece a few milliseconds of reading.
constexpr off_t step = 8 << 20;

}  // namespace

void readAhead(const std::string& path) {
  // Not blocking, so that a FIFO put where the file was does not hold the caller.
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) return;
  struct stat status {};
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && pages > 0 && pageSize > 0 &&
      status.st_size / pageSize <= pages / 4) {
    for (off_t at = 0; at < status.st_size; at += step) {
      if (::posix_fadvise(file, at, step, POSIX_FADV_WILLNEED) != 0) break;
    }
  }
  ::close(file);
}

}  // namespace pelsund
