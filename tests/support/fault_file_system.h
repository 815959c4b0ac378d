#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tarvek::testsupport {

/// A `FileSystem` that passes every call on to a real one, counts the calls, and fails the
/// calls a test picks with the errno it picks, so that every failure path can be reached.
class FaultFileSystem : public FileSystem {
 public:
  enum class Call {
    open,
    create,
    directoryExists,
    read,
    write,
    seek,
    truncate,
    close,
    remove,
    status,
    statusOf,
    openLocked
  };

  explicit FaultFileSystem(FileSystem& real) : real_(real) {}

  /// Makes the `nth` (from 1) coming call of `call` fail with -`error`; with `name`, only calls
  /// on that file count (by name, or by a handle opened under that name). A failed open or
  /// create does not reach the real file system; a failed close still releases the handle.
  void failCall(Call call, int nth, int error, std::optional<std::string> name = std::nullopt);
  /// Drops the faults not yet met.
  void clearFaults() { faults_.clear(); }
  /// From now on only `bytes` more bytes fit on the disk: a write beyond them is cut short
  /// (or fails with -ENOSPC when nothing fits). With `name`, only writes to that file count
  /// and are cut: the disk is full for it alone.
  void fillDiskAfter(std::size_t bytes, std::optional<std::string> name = std::nullopt) {
    room_ = bytes;
    roomName_ = std::move(name);
  }
  /// Makes `directoryExists` answer `answer` instead of asking the real file system.
  void answerDirectoryExists(bool answer) { directoryAnswer_ = answer; }

  /// How many calls of `call` were made so far, failed ones included.
  int calls(Call call) const;
  /// How many handles are open now (opened through this object and not closed).
  std::size_t openHandles() const noexcept { return handleNames_.size(); }
  /// Every file name the run opened, created, removed or asked the directory of.
  const std::set<std::string>& namesUsed() const noexcept { return namesUsed_; }
  /// The byte counts of the writes that reached the real file system, in order.
  const std::vector<std::size_t>& writeSizes() const noexcept { return writeSizes_; }

  int open(const std::string& name, Access access) override;
  int create(const std::string& name) override;
  bool directoryExists(const std::string& name) override;
  std::int64_t read(int handle, void* into, std::size_t count) override;
  std::int64_t write(int handle, const void* from, std::size_t count) override;
  std::int64_t seek(int handle, std::int64_t offset, Origin origin) override;
  int truncate(int handle, std::int64_t length) override;
  int close(int handle) override;
  int remove(const std::string& name) override;
  int status(int handle, Status& status) override;
  int statusOf(const std::string& name, Status& status) override;
  int openLocked(const std::string& name) override;

 private:
  struct Fault {
    Call call;
    int remaining;
    int error;
    std::optional<std::string> name;
  };

  /// Counts the call and gives the errno it is to fail with, or 0.
  int injected(Call call, const std::string& name);
  std::string nameOf(int handle) const;

  FileSystem& real_;
  std::vector<Fault> faults_;
  std::map<Call, int> calls_;
  std::map<int, std::string> handleNames_;
  std::optional<std::size_t> room_;
  std::optional<std::string> roomName_;
  std::set<std::string> namesUsed_;
  std::optional<bool> directoryAnswer_;
  std::vector<std::size_t> writeSizes_;
};

}  // namespace tarvek::testsupport
