#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace pelsund {

/// How a decimal may be written: with a point only ("48.1", "-7"), or also with an exponent
/// ("1e-3"), as JSON and some exports write numbers.
enum class DecimalForm { point, exponent };

/// Why a text is not the number it should be.
enum class NumberFault { none, notANumber, outOfRange };

/// A number read from a text, or the fault.
template <typename Number>
struct NumberRead {
  Number value{};
  NumberFault fault = NumberFault::none;

  explicit operator bool() const { return fault == NumberFault::none; }
};

/// The whole of `text` read as a whole number in `base` (2 to 36; digits past 9 are letters of
/// either case) from `least` to `most`: digits with an optional leading minus, nothing else.
template <typename Number>
NumberRead<Number> readWholeNumber(std::string_view text, Number least, Number most, int base) {
  static_assert(std::is_integral_v<Number>);
  NumberRead<Number> read;
  const char* const last = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), last, read.value, base);
  if (text.empty() || parsed.ptr != last ||
      (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range)) {
    read.fault = NumberFault::notANumber;
  } else if (parsed.ec == std::errc::result_out_of_range || read.value < least ||
             read.value > most) {
    read.fault = NumberFault::outOfRange;
  }
  return read;
}

/// The whole of `text` read as a `Number` from `least` to `most`. A whole number is digits
/// with an optional leading minus; a decimal (`Number` a floating type) digits with an optional
/// minus, point and fraction, and an exponent in `DecimalForm::exponent`. Anything else is
/// `notANumber`: an empty text, a blank, a plus sign, a decimal comma, a trailing byte, "nan",
/// "inf". A number beyond the range, or beyond what `Number` holds, is `outOfRange`.
template <typename Number>
NumberRead<Number> readNumber(std::string_view text, Number least, Number most,
                              DecimalForm form = DecimalForm::point) {
  static_assert(std::is_arithmetic_v<Number>);
  NumberRead<Number> read;
  const char* const first = text.data();
  const char* const last = first + text.size();
  std::from_chars_result parsed{};
  if constexpr (std::is_floating_point_v<Number>) {
    // from_chars reads "inf" and "nan"; a number written in digits never starts with a letter.
    const char* digit = first != last && *first == '-' ? first + 1 : first;
    if (digit == last || !((*digit >= '0' && *digit <= '9') || *digit == '.')) {
      read.fault = NumberFault::notANumber;
      return read;
    }
    parsed = std::from_chars(
        first, last, read.value,
        form == DecimalForm::point ? std::chars_format::fixed : std::chars_format::general);
  } else {
    return readWholeNumber(text, least, most, 10);
  }
  if (text.empty() || parsed.ptr != last ||
      (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range)) {
    read.fault = NumberFault::notANumber;
  } else if (parsed.ec == std::errc::result_out_of_range ||
             !(read.value >= least && read.value <= most)) {
    read.fault = NumberFault::outOfRange;
  }
  return read;
}

/// `text` without the blanks and tabs at its ends, for fields that allow them around a number.
std::string_view withoutBlanks(std::string_view text);

/// `value` in the fewest digits that "%g" gives ("0.001", "90", "1e+06").
std::string shortestDecimal(double value);

/// What a number must be, for messages: "a whole number from 1 to 9", "a number from -90 to 90".
template <typename Number>
std::string numberRange(Number least, Number most) {
  if constexpr (std::is_floating_point_v<Number>) {
    return "a number from " + shortestDecimal(least) + " to " + shortestDecimal(most);
  } else {
    return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
  }
}

}  // namespace pelsund
