#include "wire/forwarded_environment.h"

namespace pelsund {

bool forwardedVariable(std::string_view name) {
  return name.starts_with("PELSUND_") || name.starts_with("XDG_") || name == "HOME";
}

}  // namespace pelsund
