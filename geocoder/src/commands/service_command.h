#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund service stop": asks each of the user's lookup services, of any build, to end, and
/// returns once they have. Exit status 0, also when none ran; 2 for other arguments.
int runService(const std::vector<std::string>& arguments);

}  // namespace pelsund
