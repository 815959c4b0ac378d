#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund index ARGUMENT...": replaces this process with the index builder, the program at
/// `relativePath` from the directory of this program's own file, passing it `arguments` (the
/// words after "index"). It exits as `runIndex` describes. Returns only when the builder
/// cannot be run: 1, with the reason on standard error.
int runIndexBuilder(const std::string& relativePath, const std::vector<std::string>& arguments);

}  // namespace pelsund
