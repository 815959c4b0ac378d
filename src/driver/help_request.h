#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace tarvek {

/// Answers "--help", "-h" or "--version" when it is the only argument, touching no file and
/// starting nothing, and gives the exit status 0. Any other command line is a run's (a tail
/// that merely begins with "-" is still a key): then nothing is shown and nothing returned.
std::optional<int> answerHelpRequest(const std::vector<std::string>& arguments, Console& console);

}  // namespace tarvek
