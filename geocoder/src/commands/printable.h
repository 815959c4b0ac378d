#pragma once

#include <string>

namespace pelsund {

/// `text` with its control bytes as \xNN, so that a name from a file cannot move the cursor.
std::string printable(const std::string& text);

}  // namespace pelsund
