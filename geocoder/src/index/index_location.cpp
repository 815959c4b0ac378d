/*
 * Picks the index path from the first environment variable that holds a value.
 */
#include "index/index_location.h"

namespace pelsund {

std::string defaultIndexPath(const char* (*lookup)(const char*)) {
  constexpr const char* file = "/pelsund/addresses.db";
  // A variable set to an empty text counts as unset; this one is used whole.
  if (const char* index = lookup("PELSUND_INDEX"); index != nullptr && *index != '\0') return index;
  if (const char* data = lookup("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
    return std::string(data) + file;
  }
  if (const char* home = lookup("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.local/share" + file;
  }
  return "";
}

}  // namespace pelsund
