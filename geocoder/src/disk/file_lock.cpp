#include "disk/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data_error.h"

namespace pelsund {

std::unique_ptr<FileLock> FileLock::take(const std::string& path, long& holder) {
  // A lock file is removed by its holder at the end, so the file locked may have been removed
  // or replaced meanwhile: only a lock on the file still at `path` counts. A few tries cover
  // the builds that end in between.
  for (int tries = 0; tries < 100; ++tries) {
    // Not following a link, and without blocking on a FIFO, which is refused below.
    const int descriptor =
        open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      throw DataError("cannot make the lock file " + path + ": " + std::strerror(errno));
    }
    struct stat locked {};
    if (fstat(descriptor, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      close(descriptor);
      throw DataError(path + " is not a regular file; remove it");
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(descriptor, F_SETLK, &whole) != 0) {
      const bool held = errno == EACCES || errno == EAGAIN;
      const int error = errno;
      struct flock asked = whole;
      const bool known = held && fcntl(descriptor, F_GETLK, &asked) == 0;
      close(descriptor);
      if (!held) throw DataError("cannot lock " + path + ": " + std::strerror(error));
      if (known && asked.l_type == F_UNLCK) continue;  // given up meanwhile
      holder = known ? static_cast<long>(asked.l_pid) : 0;
      return nullptr;
    }
    struct stat now {};
    if (stat(path.c_str(), &now) == 0 && now.st_dev == locked.st_dev &&
        now.st_ino == locked.st_ino) {
      return std::unique_ptr<FileLock>(new FileLock(path, descriptor));
    }
    close(descriptor);
  }
  throw DataError("cannot lock " + path + ": it is replaced again and again");
}

FileLock::~FileLock() {
  // Removed while still held, so that a process that opened it meanwhile finds it gone.
  unlink(path_.c_str());
  close(descriptor_);
}

}  // namespace pelsund
