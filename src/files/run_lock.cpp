#include "files/run_lock.h"

#include <cerrno>
#include <utility>

#include "failure/fatal_error.h"
#include "files/file_errors.h"

namespace tarvek {
namespace {

bool sameFile(const FileSystem::Status& a, const FileSystem::Status& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The file may be removed and made again between the open and the lock by a run that ends;
// after a few such turns something else is going on.
constexpr int lockAttempts = 4;

}  // namespace

RunLock::RunLock(FileSystem& fileSystem, std::string name, long processId)
    : fileSystem_(fileSystem), name_(std::move(name)), processId_(processId) {}

RunLock::~RunLock() {
  if (handle_ < 0) return;
  // Removed while still locked: a run that opens the old file now finds it locked, and one
  // that comes later makes a new one.
  fileSystem_.remove(name_);
  fileSystem_.close(handle_);
}

void RunLock::acquire() {
  for (int attempt = 1;; ++attempt) {
    const int handle = fileSystem_.openLocked(name_);
    if (handle == -EWOULDBLOCK) refuseHeld();
    if (handle == -ELOOP) fail("it is a symbolic link");
    if (handle < 0) fail(describeError(-handle));
    handle_ = handle;
    FileSystem::Status opened;
    FileSystem::Status named;
    if (const int error = fileSystem_.status(handle_, opened); error < 0)
      fail(describeError(-error));
    if (opened.type != FileSystem::Type::regular) {
      fail("it is not a regular file but " + describeFileType(opened.type));
    }
    if (fileSystem_.statusOf(name_, named) == 0 && sameFile(opened, named)) {
      if (opened.links != 1) fail("it has another name (a hard link)");
      writeProcessId(processId_);
      return;
    }
    fileSystem_.close(std::exchange(handle_, -1));
    if (attempt == lockAttempts) fail("it is removed and made again all the time");
  }
}

void RunLock::refuseHeld() {
  std::string id;
  if (const int handle = fileSystem_.open(name_, FileSystem::Access::readOnly); handle >= 0) {
    char bytes[24];
    const std::int64_t got = fileSystem_.read(handle, bytes, sizeof bytes);
    fileSystem_.close(handle);
    for (std::int64_t i = 0; i < got && bytes[i] >= '0' && bytes[i] <= '9'; ++i) id += bytes[i];
  }
  const std::string other = id.empty() ? "another run" : "another run (process " + id + ")";
  raiseFatal(failure::permissionDenied,
             name_ + ": " + other +
                 " is working in this directory; two runs would share the geocoder's answer file: "
                 "wait for it to end");
}

void RunLock::writeProcessId(long processId) {
  // The lock is what keeps a second run out; an id that cannot be written (a full disk) only
  // leaves its refusal without the number, and the run meets the full disk where it writes.
  const std::string text = std::to_string(processId) + "\n";
  if (fileSystem_.truncate(handle_, 0) == 0) fileSystem_.write(handle_, text.data(), text.size());
}

void RunLock::fail(const std::string& why) {
  if (handle_ >= 0) fileSystem_.close(std::exchange(handle_, -1));
  raiseFatal(failure::pathFileAccessError,
             name_ + ": cannot lock the directory for the run: " + why);
}

}  // namespace tarvek
