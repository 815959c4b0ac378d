/*
 * Copies a text byte by byte and writes its control bytes as hexadecimal escapes, a tab as \x09.
 */
#include "commands/printable.h"

#include <cstdio>

namespace pelsund {

std::string printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and be escaped
    // too.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace pelsund
