#pragma once

#include <string>

namespace pelsund {

/// Where the index is when no path is given: PELSUND_INDEX, else
/// $XDG_DATA_HOME/pelsund/addresses.db, else ~/.local/share/pelsund/addresses.db; empty when
/// none of these variables is set. `lookup` gives a variable's value or null.
std::string defaultIndexPath(const char* (*lookup)(const char*));

}  // namespace pelsund
