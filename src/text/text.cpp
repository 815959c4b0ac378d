/*
 * Joins, searches, slices and escapes byte strings. The joining functions share one length limit
 * and one failure message, while the slicing ones return views into the caller's bytes, which must
 * outlive the result. Positions shown outside count from 1 and are converted to the library's
 * offsets from 0 here.
 */
#include "text/text.h"

#include "failure/fatal_error.h"

namespace tarvek {

namespace {

[[noreturn]] void raiseTooLong(std::size_t length) {
  raiseFatal(failure::illegalFunctionCall, "a text of " + std::to_string(length) +
                                               " bytes would exceed the limit of " +
                                               std::to_string(maxTextLength) + " bytes");
}

}  // namespace

Text concat(std::string_view a, std::string_view b) {
  Text result;
  result.reserve(a.size() + b.size());
  result.append(a);
  // This call tests the combined length, since result already holds a; the append before it needs
  // no test of its own.
  appendText(result, b);
  return result;
}

void appendText(Text& a, std::string_view b) {
  if (a.size() + b.size() > maxTextLength) raiseTooLong(a.size() + b.size());
  a.append(b);
}

void raiseJoinedTooLong(std::initializer_list<std::string_view> pieces) {
  std::size_t length = 0;
  for (std::string_view piece : pieces) {
    // The sum stops at the piece that crosses the limit: lengths 20000, 15000 and 5000 report
    // 35000, not 40000.
    length += piece.size();
    if (length > maxTextLength) raiseTooLong(length);
  }
  raiseTooLong(length);
}

int textLength(std::string_view s) { return static_cast<int>(s.size()); }

std::string escapeControlBytes(std::string_view s) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(s.size());
  for (const char c : s) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control bytes
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      escaped += "\\x";
      escaped += hexDigits[byte >> 4];
      escaped += hexDigits[byte & 0xF];
    }
  }
  return escaped;
}

Text lowerAscii(std::string_view s) {
  Text result(s);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return result;
}

int findText(std::string_view s, std::string_view pattern) {
  // Without this test an empty pattern would be found at offset 0 of an empty text and give 1.
  if (s.empty()) return 0;
  const std::size_t at = s.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string_view leftPart(std::string_view s, int n) {
  if (n < 0) {
    raiseFatal(failure::illegalFunctionCall, "a left part of " + std::to_string(n) + " bytes");
  }
  return s.substr(0, static_cast<std::size_t>(n));
}

std::string_view restFrom(std::string_view s, int p) {
  if (p < 1) {
    raiseFatal(failure::illegalFunctionCall, "a rest from position " + std::to_string(p));
  }
  const auto start = static_cast<std::size_t>(p - 1);
  // substr throws for a start beyond the end, so that case is answered here.
  return start >= s.size() ? std::string_view{} : s.substr(start);
}

}  // namespace tarvek
