/*
 * Turns the separate arguments into the single capitalised text that settings are parsed from.
 */
#include "driver/command_tail.h"

namespace tarvek {

Text commandTail(const std::vector<std::string>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) joined += ' ';
    joined += arguments[i];
  }
  std::string_view rest = trimLeft(joined);
  // The explicit length 2 keeps the NUL in the search set. The arguments "ab" and "c\rd" give "AB
  // C"; with neither byte present, everything is kept.
  rest = rest.substr(0, rest.find_first_of(std::string_view("\r\0", 2)));
  Text tail(rest);
  for (char& byte : tail) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return tail;
}

}  // namespace tarvek
