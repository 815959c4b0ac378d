/*
 * Spawns a child whose standard output and error go into two pipes, while a thread empties both
 * into result_. The thread writes to result_ as long as it runs, so wait() joins it before it
 * fills in the exit status and hands the result out. A child nobody waited for is killed with its
 * group by the destructor, which then goes through the same wait().
 */
#include "support/started_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tarvek::testsupport {

namespace {

// The pointers lead into `strings`, which must outlive the result; the null at the end marks the
// end of the list for posix_spawn.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
  result.push_back(nullptr);
  return result;
}

/// Reads both pipes until both are closed, then closes them.
void drain(int out, int err, std::string& outBytes, std::string& errBytes) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed pipe sets revents although only POLLIN was asked for; the read then returns 0 and
      // the pipe is given up below.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? outBytes : errBytes).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other pipe can be drained alone without moving
        // the entries.
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

StartedProcess::StartedProcess(const std::vector<std::string>& argv, const std::string& directory,
                               const std::vector<std::string>& environment) {
  int out[2], err[2];
  // O_CLOEXEC keeps the original pipe ends out of the started program; the copies made by dup2 on
  // 1 and 2 do not carry the flag and stay open there.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0 means a new group whose number is the child's own pid, which is what kill(-pid_, ...)
  // relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);

  auto args = pointers(argv);
  auto env = pointers(environment);
  const int rc =
      posix_spawn(&pid_, argv[0].c_str(), &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent has to give up its write ends, or the reads would never see the end of the pipes
  // and the drain thread would not finish.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    throw std::runtime_error(std::string("spawn: ") + std::strerror(rc));
  }
  // Started only after a successful spawn, so the throw above leaves no running thread behind. It
  // keeps references into result_, which must stay in place until the join.
  drain_ = std::thread(drain, out[0], err[0], std::ref(result_.out), std::ref(result_.err));
}

StartedProcess::~StartedProcess() {
  if (!waited_) {
    // The whole group is killed because a surviving grandchild could hold a pipe open and block
    // the join in wait().
    kill(-pid_, SIGKILL);
    wait();
  }
}

void StartedProcess::signal(int signalNumber) const { kill(pid_, signalNumber); }

void StartedProcess::signalGroup(int signalNumber) const { kill(-pid_, signalNumber); }

// To be called once at most, as the thread can be joined only once; waited_ keeps the destructor
// from a second call.
ProcessResult StartedProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  waited_ = true;
  // The pipes close when the last holder ends: the process and any child it left behind.
  drain_.join();
  // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
  result_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result_;
}

}  // namespace tarvek::testsupport
