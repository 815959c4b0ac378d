/*
 * Stands between the code under test and a real file system, counting calls and matching them
 * against planned faults before passing them on. A met fault comes back as a negative errno.
 * Handles are remembered with the name they were opened under, so that calls by handle can be
 * matched by file name too. The disk limit works apart from the faults and touches writes alone.
 */
#include "support/fault_file_system.h"

#include <algorithm>
#include <cerrno>

namespace tarvek::testsupport {

// `nth` counts from this moment, not from the start of the run, and each fault has its own
// countdown.
void FaultFileSystem::failCall(Call call, int nth, int error, std::optional<std::string> name) {
  faults_.push_back({call, nth, error, std::move(name)});
}

int FaultFileSystem::calls(Call call) const {
  const auto it = calls_.find(call);
  return it == calls_.end() ? 0 : it->second;
}

int FaultFileSystem::injected(Call call, const std::string& name) {
  ++calls_[call];
  if (call == Call::open || call == Call::create || call == Call::remove ||
      call == Call::directoryExists || call == Call::statusOf || call == Call::openLocked) {
    namesUsed_.insert(name);
  }
  int error = 0;
  // Every matching fault counts down, even after one has fired: two faults planned together with
  // nth 1 and 2 fail the first and the second call. If two reach zero at once, the one added first
  // gives the errno.
  for (Fault& fault : faults_) {
    if (fault.call != call || fault.remaining == 0) continue;
    if (fault.name && *fault.name != name) continue;
    if (--fault.remaining == 0 && error == 0) error = fault.error;
  }
  return error;
}

// An unknown handle gives an empty name, so faults planned without a name still match it.
std::string FaultFileSystem::nameOf(int handle) const {
  const auto it = handleNames_.find(handle);
  return it == handleNames_.end() ? std::string() : it->second;
}

int FaultFileSystem::open(const std::string& name, Access access) {
  if (const int error = injected(Call::open, name)) return -error;
  const int handle = real_.open(name, access);
  if (handle >= 0) handleNames_[handle] = name;
  return handle;
}

int FaultFileSystem::create(const std::string& name) {
  if (const int error = injected(Call::create, name)) return -error;
  return real_.create(name);
}

bool FaultFileSystem::directoryExists(const std::string& name) {
  // Called for its bookkeeping alone, as a bool has no room for an errno.
  injected(Call::directoryExists, name);
  return directoryAnswer_ ? *directoryAnswer_ : real_.directoryExists(name);
}

std::int64_t FaultFileSystem::read(int handle, void* into, std::size_t count) {
  if (const int error = injected(Call::read, nameOf(handle))) return -error;
  return real_.read(handle, into, count);
}

std::int64_t FaultFileSystem::write(int handle, const void* from, std::size_t count) {
  if (const int error = injected(Call::write, nameOf(handle))) return -error;
  // With room for 10 bytes, a write of 8 passes and leaves 2, the next write of 8 is cut to 2, and
  // the one after fails with -ENOSPC.
  const bool limited = room_ && (!roomName_ || *roomName_ == nameOf(handle));
  if (limited) {
    if (*room_ == 0) return -ENOSPC;
    count = std::min(count, *room_);
  }
  const std::int64_t written = real_.write(handle, from, count);
  if (written > 0) {
    writeSizes_.push_back(static_cast<std::size_t>(written));
    if (limited) *room_ -= static_cast<std::size_t>(written);
  }
  return written;
}

std::int64_t FaultFileSystem::seek(int handle, std::int64_t offset, Origin origin) {
  if (const int error = injected(Call::seek, nameOf(handle))) return -error;
  return real_.seek(handle, offset, origin);
}

int FaultFileSystem::truncate(int handle, std::int64_t length) {
  if (const int error = injected(Call::truncate, nameOf(handle))) return -error;
  return real_.truncate(handle, length);
}

int FaultFileSystem::close(int handle) {
  // The name must be looked up before the erase below, or a fault planned for this file would not
  // match.
  const int error = injected(Call::close, nameOf(handle));
  handleNames_.erase(handle);
  const int closed = real_.close(handle);
  return error ? -error : closed;
}

int FaultFileSystem::remove(const std::string& name) {
  if (const int error = injected(Call::remove, name)) return -error;
  return real_.remove(name);
}

int FaultFileSystem::status(int handle, Status& status) {
  if (const int error = injected(Call::status, nameOf(handle))) return -error;
  return real_.status(handle, status);
}

int FaultFileSystem::statusOf(const std::string& name, Status& status) {
  if (const int error = injected(Call::statusOf, name)) return -error;
  return real_.statusOf(name, status);
}

int FaultFileSystem::openLocked(const std::string& name) {
  if (const int error = injected(Call::openLocked, name)) return -error;
  const int handle = real_.openLocked(name);
  if (handle >= 0) handleNames_[handle] = name;
  return handle;
}

}  // namespace tarvek::testsupport
