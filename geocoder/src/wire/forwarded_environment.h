#pragma once

#include <string_view>

namespace pelsund {

/// Whether a client hands the environment variable `name` to the lookup service: pelsund's own
/// (PELSUND_...), the XDG base directories and HOME, all that a lookup from local data reads.
/// The service makes no call that asks for any other.
bool forwardedVariable(std::string_view name);

}  // namespace pelsund
