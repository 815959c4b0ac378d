/*
 * Works byte by byte, which leaves multi-byte sequences whole, as their bytes are all 0x80 or
 * above; a carriage return is replaced too.
 */
#include "xml_text.h"

namespace tarvek::exporter {

std::string xmlText(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t' && c != '\n') {
      text += "\xEF\xBF\xBD";
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace tarvek::exporter
