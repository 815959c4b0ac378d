#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund index [--output FILE] EXTRACT...": builds the index from OpenStreetMap extracts
/// into FILE, by default `defaultIndexPath`. Shows progress when standard error is a terminal
/// and ends with a one-line summary on standard output. Returns 0 on success, 1 when the build
/// failed (the reason on standard error, the old index untouched), 2 for a usage error, 130
/// when SIGINT or SIGTERM stopped it (the temporary file removed, the old index untouched).
int runIndex(const std::vector<std::string>& arguments);

}  // namespace pelsund
