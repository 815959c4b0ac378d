#pragma once

#include <string>

namespace pelsund {

/// Whether the caller may read `path` (links followed), by its permissions as the kernel
/// judges them, without opening it; when not, errno says why.
bool readableByCaller(const std::string& path);

}  // namespace pelsund
