#pragma once

#include <memory>
#include <string>

namespace pelsund {

/// An exclusive lock between processes on the file at `path`, held while the object lives and
/// the file removed when it ends, so that nothing is left beside what it guards.
class FileLock {
 public:
  /// Takes the lock, making the file (0600) where it is missing. Null, with the id of the
  /// process that holds it in `holder`, when another process does. Throws `DataError` when the
  /// file cannot be made, or something that is no regular file stands at `path`.
  static std::unique_ptr<FileLock> take(const std::string& path, long& holder);

  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  FileLock(std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
  std::string path_;
  int descriptor_;
};

}  // namespace pelsund
