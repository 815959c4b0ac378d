/*
 * Walks bytes one valid sequence at a time, either to judge them or to repair them. ASCII bytes
 * skip the decoder in both walks.
 */
#include "utf8_text.h"

#include <utf8proc.h>

namespace tarvek::exporter {
namespace {

/// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when none starts there.
std::size_t sequenceLength(std::string_view bytes) {
  utf8proc_int32_t codePoint = 0;
  const auto read = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()),
                                     static_cast<utf8proc_ssize_t>(bytes.size()), &codePoint);
  // utf8proc returns a negative number for an invalid sequence, which becomes 0 here.
  return read > 0 ? static_cast<std::size_t>(read) : 0;
}

}  // namespace

Utf8Verdict judgeUtf8(std::string_view bytes) {
  Utf8Verdict verdict = Utf8Verdict::asciiOnly;
  while (!bytes.empty()) {
    if (static_cast<unsigned char>(bytes.front()) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const std::size_t length = sequenceLength(bytes);
    if (length == 0) return Utf8Verdict::notUtf8;
    // Later ASCII does not undo this, so one multi-byte sequence is enough for `utf8`.
    verdict = Utf8Verdict::utf8;
    bytes.remove_prefix(length);
  }
  return verdict;
}

std::string validUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length =
        static_cast<unsigned char>(bytes.front()) < 0x80 ? 1 : sequenceLength(bytes);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // Only one byte is dropped, so a valid sequence right after it is still found. The surrogate
      // bytes ED A0 80 thus give three U+FFFD.
      bytes.remove_prefix(1);
    } else {
      text += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return text;
}

}  // namespace tarvek::exporter
