#pragma once

#include <string>

#include "platform/file_system.h"

namespace tarvek {

/// Keeps a second run out of a directory while one works in it: an exclusive kernel lock on a
/// small file beside the dossier, which holds the run's process id so that a refused run can
/// name the other one. The system drops the lock when the process ends, however it ends; a
/// file left by a killed run holds no lock. The file is removed when the lock is released.
class RunLock {
 public:
  /// The lock on the file `name`, for the process `processId`.
  RunLock(FileSystem& fileSystem, std::string name, long processId);
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  /// Releases the lock when it is held: removes the file, then closes it.
  ~RunLock();

  /// Takes the lock and writes the process id into the file. Failure 70 when another run holds
  /// it, naming that run's process; failure 75 when the file is a symbolic link, not a regular
  /// file, or has other names (the id would be written into another file), or cannot be made.
  void acquire();

 private:
  /// Raises failure 70, naming the process that the held lock file names.
  [[noreturn]] void refuseHeld();
  /// Writes `processId` into the held file, in place of what it held, as far as it can.
  void writeProcessId(long processId);
  [[noreturn]] void fail(const std::string& why);

  FileSystem& fileSystem_;
  std::string name_;
  long processId_;
  int handle_ = -1;
};

}  // namespace tarvek
