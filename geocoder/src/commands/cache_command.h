#pragma once

#include <string>
#include <vector>

namespace pelsund {

/// "pelsund cache stats|clear|forget ADDRESS" (`arguments` are the words after "cache"): shows
/// how many answers the cache holds, removes them all, or removes those for one address from
/// every source. Returns 0, 1 when the cache or the configuration cannot be used, 2 for wrong
/// arguments.
int runCache(const std::vector<std::string>& arguments);

}  // namespace pelsund
