#include "seam/service_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace pelsund {
namespace {

volatile std::sig_atomic_t endingSignal = 0;

void noteEndingSignal(int) { endingSignal = 1; }

// A directory of this user's alone: not a link, owned by the user, closed to everyone else.
bool privateDirectory(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// What is left of the time until `deadline`, for poll: at least 0, at most a day.
int millisecondsUntil(ServiceCalls::Clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - ServiceCalls::Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 86'400'000));
}

// Waits until `socket` is ready for `events` or `deadline` passes.
bool readyBefore(int socket, short events, ServiceCalls::Clock::time_point deadline) {
  for (;;) {
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, millisecondsUntil(deadline));
    if (ready > 0) return true;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

}  // namespace

std::optional<std::string> ServiceCalls::serviceFolder(const char* runtimeDirectory, bool create) {
  if (runtimeDirectory == nullptr || runtimeDirectory[0] != '/') return std::nullopt;
  if (!privateDirectory(runtimeDirectory)) return std::nullopt;
  const std::string folder = std::string(runtimeDirectory) + "/pelsund";
  if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!privateDirectory(folder)) return std::nullopt;
  return folder;
}

std::optional<ProgramStamp> ServiceCalls::stampOf(const char* path) {
  struct stat status {};
  if (::stat(path, &status) != 0) return std::nullopt;
  return ProgramStamp{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino), status.st_size,
                      std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::string ServiceCalls::ownProgram() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  return std::string(path, static_cast<std::size_t>(length));
}

int ServiceCalls::connectTo(const std::string& path) {
  sockaddr_un address;
  if (!socketAddress(path, address)) return -1;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    ::close(socket);
    errno = error;
    return -1;
  }
  return socket;
}

int ServiceCalls::listenAt(const std::string& path) {
  // Bound under another name and renamed once it listens: a client that finds the socket
  // at `path` is never refused by one that is not listening yet, which it would take for a
  // socket a killed service left.
  const std::string bound = path + ".new";
  sockaddr_un address;
  if (!socketAddress(bound, address)) return -1;
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  ::unlink(bound.c_str());
  if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket, 64) != 0 || ::rename(bound.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::close(socket);
    ::unlink(bound.c_str());
    errno = error;
    return -1;
  }
  return socket;
}

int ServiceCalls::waitForPeer(int listener, std::chrono::milliseconds timeout) {
  pollfd entry{listener, POLLIN, 0};
  const int ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
  return ready > 0 ? 1 : ready;
}

int ServiceCalls::acceptPeer(int listener) {
  return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

std::optional<unsigned> ServiceCalls::peerUser(int socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials) {
    return std::nullopt;
  }
  return credentials.uid;
}

unsigned ServiceCalls::ownUser() { return ::getuid(); }

bool ServiceCalls::sendAll(int socket, std::string_view bytes, Clock::time_point deadline,
                           int descriptor) {
  while (!bytes.empty()) {
    if (!readyBefore(socket, POLLOUT, deadline)) return false;
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    if (descriptor >= 0) {
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int));
      std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    }
    const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    descriptor = -1;  // it went with the first bytes
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ServiceCalls::receive(int socket, std::size_t size, Clock::time_point deadline,
                           std::string& into, int* descriptor) {
  while (size > 0) {
    if (!readyBefore(socket, POLLIN, deadline)) return false;
    char buffer[16384];
    iovec part{buffer, std::min(size, sizeof buffer)};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      if (got == 0) errno = ECONNRESET;
      return false;
    }
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
      if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
      const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (std::size_t i = 0; i < count; ++i) {
        int passed = -1;
        std::memcpy(&passed, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
        if (descriptor != nullptr && *descriptor < 0) {
          *descriptor = passed;
        } else {
          ::close(passed);
        }
      }
    }
    into.append(buffer, static_cast<std::size_t>(got));
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void ServiceCalls::closeDescriptor(int descriptor) { ::close(descriptor); }

int ServiceCalls::openCurrentDirectory() { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

bool ServiceCalls::changeDirectory(int descriptor) { return ::fchdir(descriptor) == 0; }

bool ServiceCalls::changeDirectory(const char* path) { return ::chdir(path) == 0; }

bool ServiceCalls::holdLock(const std::string& path) {
  const int lock = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return false;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return false;
  }
  return true;  // held until the process ends
}

bool ServiceCalls::lockIsFree(const std::string& path) {
  const int lock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (lock < 0) return errno == ENOENT;
  const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
  ::close(lock);
  return free;
}

std::vector<std::string> ServiceCalls::namesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) names.emplace_back(entry->d_name);
  ::closedir(directory);
  return names;
}

void ServiceCalls::removeFile(const std::string& path) { ::unlink(path.c_str()); }

void ServiceCalls::catchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = noteEndingSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
}

bool ServiceCalls::signalled() { return endingSignal != 0; }

void ServiceCalls::showError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool ServiceCalls::startDetached(const std::string& program,
                                 const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  for (const int stream : {0, 1, 2}) {
    posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
  }
  // Nothing of the caller's is held open for the service's life: a pipe its caller reads to
  // the end would not end.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t child = 0;
  const int result =
      ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) errno = result;
  return result == 0;
}

void ServiceCalls::replaceProcess(const std::string& program, char** arguments) {
  ::execve(program.c_str(), arguments, environ);
}

}  // namespace pelsund
