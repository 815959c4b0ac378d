#include "disk/process_ids.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace pelsund {

std::int64_t currentProcessId() { return getpid(); }

bool processExists(std::int64_t pid) {
  // 0 and the negative ids would ask about whole process groups.
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace pelsund
