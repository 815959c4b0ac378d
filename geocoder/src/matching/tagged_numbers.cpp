#include "matching/tagged_numbers.h"

#include <cctype>

namespace pelsund {
namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isLetter(char c) { return c >= 'a' && c <= 'z'; }

// Whole numbers of house numbers stay far below this; longer digit runs are no house number.
constexpr std::size_t mostDigits = 6;

// The digits at `at` as a number, consumed; none when there are none or too many.
std::optional<long> digitsAt(std::string_view key, std::size_t& at) {
  const std::size_t start = at;
  long value = 0;
  while (at < key.size() && isDigit(key[at])) value = value * 10 + (key[at++] - '0');
  if (at == start || at - start > mostDigits) return std::nullopt;
  return value;
}

}  // namespace

std::optional<NumberSpan> numberSpan(std::string_view key) {
  std::size_t at = 0;
  const std::optional<long> low = digitsAt(key, at);
  if (!low) return std::nullopt;
  NumberSpan span{*low, *low, 0, 0};
  if (at < key.size() && isLetter(key[at])) span.first = span.last = key[at++];
  if (at == key.size()) return span;
  const char separator = key[at++];
  if (separator != '-' && separator != '/') return std::nullopt;
  if (span.first != 0) {
    // "12a-d", "12a/b", "12a-12d": more letters of the same number.
    if (at < key.size() && isDigit(key[at])) {
      const std::optional<long> again = digitsAt(key, at);
      if (!again || *again != span.low) return std::nullopt;
    }
    if (at + 1 != key.size() || !isLetter(key[at]) || key[at] <= span.first) return std::nullopt;
    span.last = key[at];
    return span;
  }
  // "12-14": a range of numbers; "12/1" is a part of 12, no range.
  const std::optional<long> high = digitsAt(key, at);
  if (separator != '-' || !high || at != key.size() || *high <= span.low) return std::nullopt;
  span.high = *high;
  return span;
}

bool liesIn(std::string_view inner, std::string_view outer) {
  if (inner == outer) return false;
  const std::optional<NumberSpan> in = numberSpan(inner), out = numberSpan(outer);
  if (!in || !out) return false;
  if (out->low < out->high) {
    const bool oneParity = out->low % 2 == out->high % 2;
    return in->first == 0 && out->low <= in->low && in->high <= out->high &&
           (!oneParity || (in->low % 2 == out->low % 2 && in->high % 2 == out->low % 2));
  }
  return out->first != 0 && in->first != 0 && in->low == out->low && in->high == out->high &&
         out->first <= in->first && in->last <= out->last;
}

}  // namespace pelsund
