/*
 * Hands out copies of what the system knows of this process, through three independent calls.
 */
#include "platform/posix_environment.h"

#include <unistd.h>

#include <climits>

namespace tarvek {

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

std::string currentDirectory() {
  char path[PATH_MAX];
  // A path too long for the buffer also gives the empty string.
  return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

long currentProcessId() { return static_cast<long>(::getpid()); }

}  // namespace tarvek
