#include "disk/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pelsund {

FileKind fileKind(const std::string& path) {
  struct stat status {};
  // Every failure of stat counts as missing, even a directory above that may not be searched.
  if (stat(path.c_str(), &status) != 0) return FileKind::missing;
  if (S_ISREG(status.st_mode)) return FileKind::regular;
  return S_ISDIR(status.st_mode) ? FileKind::directory : FileKind::special;
}

void createPrivateDirectories(const std::filesystem::path& directory, std::error_code& error) {
  error.clear();
  std::filesystem::path made;
  for (const std::filesystem::path& part : directory) {
    made /= part;
    // For "/a/b" this tries "/", "/a" and "/a/b" in turn; those already there give EEXIST and are
    // passed over.
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      error = std::error_code(errno, std::generic_category());
      return;
    }
  }
  // EEXIST also comes from a plain file of that name, so the result is checked once more.
  if (!std::filesystem::is_directory(directory, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
}

bool createPrivateFile(const std::string& path) {
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor >= 0) return close(descriptor) == 0;
  if (errno != EEXIST) return false;
  // One that is already private is left unopened: closing a descriptor of it would drop the
  // locks that SQLite holds on it in this process (they are the process's, on the file), so
  // that another process, closing its connection, would take this one's for gone and remove
  // the write-ahead log under it, with what was written there.
  struct stat named {};
  if (lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_uid == geteuid() &&
      named.st_nlink == 1 && (named.st_mode & 07777) == 0600) {
    return true;
  }
  // Made private only where it is the caller's own file under this one name: a link, or a
  // second name that another user gave a file in a folder anyone may write to, must not have
  // its target made the caller's private file.
  const int existing = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (existing < 0) return false;
  struct stat status {};
  const bool own = fstat(existing, &status) == 0 && S_ISREG(status.st_mode) &&
                   status.st_uid == geteuid() && status.st_nlink == 1;
  const bool made = own && fchmod(existing, 0600) == 0;
  const int error = own ? errno : EEXIST;
  close(existing);
  errno = error;
  return made;
}

}  // namespace pelsund
