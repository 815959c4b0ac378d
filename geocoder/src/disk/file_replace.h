#pragma once

#include <string>

namespace pelsund {

/// The system calls of replacing a file, behind a seam so that tests can make them fail. The
/// default passes them through to the system.
class ReplaceSeam {
 public:
  virtual ~ReplaceSeam() = default;

  /// rename(2); returns 0 or -1 with errno set.
  virtual int rename(const char* from, const char* to);
  /// Writes the file or directory at `path` to the disk (fsync(2)); returns 0 or -1 with errno
  /// set.
  virtual int sync(const char* path);
};

/// The seam of the system itself.
ReplaceSeam& systemReplaceSeam();

/// Puts the complete file `temporary` in place of `target`, in the same directory: the file
/// reaches the disk first, so that a power loss never leaves a damaged one where the old one
/// was, then it is renamed, then the directory reaches the disk, so that the rename lasts.
/// Throws `DataError` when the sync of the file or the rename fails; `temporary` is then the
/// caller's to remove. A failed sync of the directory is passed over: the file is in place
/// and whole either way.
void replaceFile(const std::string& temporary, const std::string& target,
                 ReplaceSeam& seam = systemReplaceSeam());

}  // namespace pelsund
