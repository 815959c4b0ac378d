#pragma once

#include <string>
#include <vector>

namespace tarvek {

/// The process's environment: its "NAME=value" entries, in their order.
std::vector<std::string> processEnvironment();

}  // namespace tarvek
