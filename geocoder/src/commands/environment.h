#pragma once

namespace pelsund {

/// The value of the environment variable `name`, or null.
const char* environmentValue(const char* name);

}  // namespace pelsund
