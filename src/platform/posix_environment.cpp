#include "platform/posix_environment.h"

#include <unistd.h>

namespace tarvek {

std::vector<std::string> processEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace tarvek
