#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/service_identity.h"

namespace pelsund {

/// The system calls of the lookup service and of its client, behind one seam so that tests can
/// make them fail or play another user. The default passes everything through to the system.
/// Descriptors are opened close-on-exec; failures leave errno set.
class ServiceCalls {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~ServiceCalls() = default;

  /// The folder of the user's services, "pelsund" in `runtimeDirectory` (made, 0700, when
  /// `create`); none when `runtimeDirectory` is null or not absolute, or when it or the folder
  /// is not a directory of this user's alone (a symbolic link, another owner, open to others).
  virtual std::optional<std::string> serviceFolder(const char* runtimeDirectory, bool create);

  /// Which file `path` is (following symbolic links), or none.
  virtual std::optional<ProgramStamp> stampOf(const char* path);
  /// The program this process runs, "/proc/self/exe" resolved; empty when unknown.
  virtual std::string ownProgram();

  /// A stream socket connected to the socket at `path`, or -1.
  virtual int connectTo(const std::string& path);
  /// A socket listening at `path` (a socket left there is replaced), or -1. The path names it
  /// only once it listens.
  virtual int listenAt(const std::string& path);
  /// Waits up to `timeout` for a peer at `listener`: 1 when one is there, 0 when none came,
  /// -1 on a failure or a signal.
  virtual int waitForPeer(int listener, std::chrono::milliseconds timeout);
  /// The next peer's connection, or -1.
  virtual int acceptPeer(int listener);
  /// The user of the process at the other end of `socket`, or none.
  virtual std::optional<unsigned> peerUser(int socket);
  /// This process's user.
  virtual unsigned ownUser();

  /// Sends all of `bytes` before `deadline`, with `descriptor` attached when it is not -1.
  virtual bool sendAll(int socket, std::string_view bytes, Clock::time_point deadline,
                       int descriptor = -1);
  /// Appends exactly `size` bytes received before `deadline` to `into`. A descriptor that
  /// comes with them is kept in `descriptor` (when not null; else closed). False when the peer
  /// ended sooner, the time ran out or the receive failed.
  virtual bool receive(int socket, std::size_t size, Clock::time_point deadline, std::string& into,
                       int* descriptor = nullptr);
  virtual void closeDescriptor(int descriptor);

  /// The current directory, open for `changeDirectory`, or -1.
  virtual int openCurrentDirectory();
  /// Makes the directory open as `descriptor` the current one.
  virtual bool changeDirectory(int descriptor);
  /// Makes `path` the current directory.
  virtual bool changeDirectory(const char* path);

  /// Holds the lock file `path` (made 0600) for as long as this process lives, or false when
  /// another process holds it.
  virtual bool holdLock(const std::string& path);
  /// Whether no process holds the lock file `path` (or there is none).
  virtual bool lockIsFree(const std::string& path);
  virtual void removeFile(const std::string& path);
  /// The names in the folder `folder`.
  virtual std::vector<std::string> namesIn(const std::string& folder);

  /// Ends the wait of `waitForPeer` on SIGTERM, SIGINT and SIGHUP, which then count as
  /// `signalled`; a broken connection raises no SIGPIPE.
  virtual void catchEndingSignals();
  virtual bool signalled();

  /// Writes `text` to the standard error stream, as much of it as goes.
  virtual void showError(std::string_view text);

  /// Starts `program` with `arguments` (its name first) in a session of its own, its standard
  /// streams on /dev/null, without waiting for it.
  virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments);
  /// Runs `program` in place of this process with `arguments` (its name first); returns only
  /// when it cannot.
  virtual void replaceProcess(const std::string& program, char** arguments);
};

}  // namespace pelsund
