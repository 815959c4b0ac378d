#pragma once

#include <cstdint>

namespace pelsund {

/// This process's id.
std::int64_t currentProcessId();

/// Whether a process with id `pid` exists, whoever it belongs to; false for an id no process
/// can have.
bool processExists(std::int64_t pid);

}  // namespace pelsund
