#pragma once

#include <string>
#include <vector>

#include "text/text.h"

namespace tarvek {

/// The command tail: the arguments joined with one blank between them, leading blanks skipped,
/// cut before the first CR or NUL, and a to z raised to A to Z (no other byte changes).
Text commandTail(const std::vector<std::string>& arguments);

}  // namespace tarvek
