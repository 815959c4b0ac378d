#include "commands/environment.h"

#include <cstdlib>

namespace pelsund {

const char* environmentValue(const char* name) { return std::getenv(name); }

}  // namespace pelsund
