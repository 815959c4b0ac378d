#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

#include "failure/fatal_error.h"

namespace tarvek {

namespace {

// --- number to text -------------------------------------------------------------------------

/// The digits a number is shown with, and the power of ten of the first one.
struct ShownDigits {
  char digits[7];
  int count;
  int leadingPower;
};

/// The magnitude of `value` (finite, not zero) rounded exactly to 16 significant digits, then
/// to 7 with a 5 or more in the 8th digit rounding up, without trailing zeros.
ShownDigits shownDigits(float value) {
  // d.ddddddddddddddde+XX: 16 digits, correctly rounded from the exact binary value.
  char scientific[32];
  const auto written =
      std::to_chars(scientific, scientific + sizeof scientific,
                    std::fabs(static_cast<double>(value)), std::chars_format::scientific, 15);
  const char* exponent = written.ptr;
  while (exponent[-1] != 'e') --exponent;
  const bool negativePower = *exponent == '-';
  int power = 0;
  std::from_chars(exponent + 1, written.ptr, power);
  if (negativePower) power = -power;

  ShownDigits shown{{scientific[0], scientific[2], scientific[3], scientific[4], scientific[5],
                     scientific[6], scientific[7]},
                    7,
                    power};
  if (scientific[8] >= '5') {
    int at = 6;
    while (at >= 0 && shown.digits[at] == '9') shown.digits[at--] = '0';
    if (at >= 0) {
      ++shown.digits[at];
    } else {
      shown.digits[0] = '1';
      ++shown.leadingPower;
    }
  }
  while (shown.count > 1 && shown.digits[shown.count - 1] == '0') --shown.count;
  return shown;
}

/// Appends "E", the sign of `power` and its magnitude in at least two digits.
void appendExponent(Text& out, int power) {
  out += 'E';
  out += power >= 0 ? '+' : '-';
  const int magnitude = std::abs(power);
  if (magnitude < 10) out += '0';
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  out.append(digits, end);
}

// --- text to number -------------------------------------------------------------------------

/// Only this many bytes of a number text are looked at.
constexpr std::size_t examinedLimit = 255;
/// The digits of a decimal number that make its value; later ones only move the point.
constexpr int significantDigits = 18;
/// Far beyond any exponent a double can reach, small enough that sums of it cannot overflow.
constexpr int exponentCeiling = 100000;

/// The bytes skipped before a number.
bool isLeadingGap(char c) { return c == ' ' || c == '\t' || c == '\n'; }
/// The bytes skipped anywhere inside a decimal number.
bool isDecimalGap(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

/// The number's bytes for a diagnostic, with the skipped gaps left out so it stays one line.
std::string shownNumber(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    if (!isDecimalGap(c)) shown += c;
  }
  return shown;
}

[[noreturn]] void raiseMarkMismatch(std::string_view number, char mark) {
  raiseFatal(failure::typeMismatch,
             "the number " + shownNumber(number) + " does not fit the type mark " + mark);
}

/// Checks a "%" or "&" mark that follows a number; "!", "#" and other bytes pass.
void checkTypeMark(std::string_view number, char mark, double value, bool whole) {
  if (mark == '%' && (!whole || value < -32768.0 || value > 32767.0)) {
    raiseMarkMismatch(number, mark);
  }
  if (mark == '&' && (!whole || value < -2147483648.0 || value > 2147483647.0)) {
    raiseMarkMismatch(number, mark);
  }
}

/// The value of `c` as a digit of `base` (8 or 16), -1 when it is none.
int digitValue(char c, int base) {
  if (isDigit(c)) return c - '0' < base ? c - '0' : -1;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

/// Reads "&H..." or "&O..." (or "&" and octal digits); `s` starts at the "&".
double readBasedNumber(std::string_view s) {
  std::size_t start = 1;
  int base = 8;
  if (s.size() > 1 && (s[1] == 'H' || s[1] == 'h')) {
    base = 16;
    start = 2;
  } else if (s.size() > 1 && (s[1] == 'O' || s[1] == 'o')) {
    start = 2;
  }
  const std::string_view examined = s.substr(start, examinedLimit);

  std::size_t at = 0;
  bool negative = false;
  if (at < examined.size() && (examined[at] == '+' || examined[at] == '-')) {
    negative = examined[at++] == '-';
  }
  std::uint32_t pattern = 0;
  for (; at < examined.size(); ++at) {
    const int digit = digitValue(examined[at], base);
    if (digit < 0) break;
    const std::uint64_t next = std::uint64_t{pattern} * base + digit;
    if (next > UINT32_MAX) break;
    pattern = static_cast<std::uint32_t>(next);
  }
  if (negative) pattern = 0u - pattern;

  const char mark = at < examined.size() ? examined[at] : '\0';
  const double value = mark == '&' || pattern > 0xFFFF ? static_cast<std::int32_t>(pattern)
                                                       : static_cast<std::int16_t>(pattern);
  checkTypeMark(s.substr(0, start + at), mark, value, true);
  return value;
}

/// A decimal number as read: up to 18 significant digits and the power of ten of the last one.
struct DecimalDigits {
  char digits[significantDigits];
  int count = 0;
  int power = 0;
};

/// The double nearest to the digits; failure 6 when that is beyond the largest double.
double roundToDouble(const DecimalDigits& read, std::string_view number) {
  // Written as whole digits and an exponent, so the conversion knows no decimal point.
  char canonical[significantDigits + 16];
  char* end = std::copy(read.digits, read.digits + read.count, canonical);
  *end++ = 'e';
  end = std::to_chars(end, canonical + sizeof canonical, read.power).ptr;
  double value = 0.0;
  if (std::from_chars(canonical, end, value).ec == std::errc::result_out_of_range) {
    if (read.count + read.power > 0) {
      raiseFatal(failure::overflow,
                 "the number " + shownNumber(number) + " is too large for a double");
    }
    return 0.0;
  }
  return value;
}

/// Reads a decimal number and its type mark; `s` starts after the leading gaps.
double readDecimalNumber(std::string_view s) {
  const std::string_view examined = s.substr(0, examinedLimit);
  std::size_t at = 0;
  const auto skipGaps = [&] {
    while (at < examined.size() && isDecimalGap(examined[at])) ++at;
  };
  const auto next = [&] {
    skipGaps();
    return at < examined.size() ? examined[at] : '\0';
  };

  bool negative = false;
  if (next() == '+' || next() == '-') negative = examined[at++] == '-';

  DecimalDigits read;
  bool sawPoint = false;
  for (char c = next(); at < examined.size(); c = next()) {
    if (isDigit(c)) {
      if (read.count < significantDigits && (read.count > 0 || c != '0')) {
        read.digits[read.count++] = c;
        if (sawPoint) --read.power;
      } else if (read.count == 0) {
        if (sawPoint) --read.power;  // a leading zero after the point
      } else if (!sawPoint) {
        ++read.power;  // a digit past the 18th before the point
      }
    } else if (c == '.' && !sawPoint) {
      sawPoint = true;
    } else {
      break;
    }
    ++at;
  }

  bool sawExponent = false;
  if (at < examined.size() && isExponentLetter(examined[at])) {
    sawExponent = true;
    ++at;
    bool negativeExponent = false;
    if (next() == '+' || next() == '-') negativeExponent = examined[at++] == '-';
    int exponent = 0;
    for (char c = next(); at < examined.size() && isDigit(c); c = next()) {
      exponent = std::min(exponent * 10 + (c - '0'), exponentCeiling);
      ++at;
    }
    read.power += negativeExponent ? -exponent : exponent;
  }

  const std::string_view number = examined.substr(0, at);
  double value = read.count == 0 ? 0.0 : roundToDouble(read, number);
  if (negative) value = -value;
  if (at < examined.size()) checkTypeMark(number, examined[at], value, !sawPoint && !sawExponent);
  return value;
}

}  // namespace

Text numberToText(float value) {
  if (value == 0.0f) return " 0";
  const ShownDigits shown = shownDigits(value);
  const int n = shown.count;
  const int lastPower = shown.leadingPower - (n - 1);
  const int beforePoint = n + lastPower;

  Text out(1, value < 0.0f ? '-' : ' ');
  if (std::abs(lastPower) > 7 || beforePoint > 7) {
    out += shown.digits[0];
    if (n > 1) {
      out += '.';
      out.append(shown.digits + 1, n - 1);
    }
    appendExponent(out, shown.leadingPower);
  } else if (beforePoint <= 0) {
    out += '.';
    out.append(-beforePoint, '0');
    out.append(shown.digits, n);
  } else if (beforePoint >= n) {
    out.append(shown.digits, n);
    out.append(beforePoint - n, '0');
  } else {
    out.append(shown.digits, beforePoint);
    out += '.';
    out.append(shown.digits + beforePoint, n - beforePoint);
  }
  return out;
}

Text printedNumber(float value) { return numberToText(value) + ' '; }

double textToNumber(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size() && isLeadingGap(s[start])) ++start;
  s.remove_prefix(start);
  if (!s.empty() && s[0] == '&') return readBasedNumber(s);
  return readDecimalNumber(s);
}

}  // namespace tarvek
