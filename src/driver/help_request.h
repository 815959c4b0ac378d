#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace tarvek {

/// Answers "--help", "-h" or "--version" when it is the only argument, with the exit status 0,
/// and an unknown option (a first argument that begins with "-" and is none of these, or
/// "/?") with one line on standard error and the exit status 2; either touches no file and
/// starts nothing. Any other command line is a run's (so is "--help" followed by more
/// arguments): then nothing is shown and nothing returned.
std::optional<int> answerHelpRequest(const std::vector<std::string>& arguments, Console& console);

}  // namespace tarvek
