#pragma once

#include <string>

namespace pelsund {

/// Why `url` cannot serve as a server's address (it must be http or https with a host), or
/// empty when it can.
std::string urlProblem(const std::string& url);

}  // namespace pelsund
