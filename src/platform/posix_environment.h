#pragma once

#include <string>
#include <vector>

namespace tarvek {

/// The process's environment: its "NAME=value" entries, in their order.
std::vector<std::string> processEnvironment();

/// The process's working directory as a path; empty when it cannot be told.
std::string currentDirectory();

/// The process's id.
long currentProcessId();

}  // namespace tarvek
