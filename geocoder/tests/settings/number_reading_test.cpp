// The one reading of numbers from text: the whole text, in its range, nothing else.
#include "settings/number_reading.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace pelsund {
namespace {

constexpr NumberFault ok = NumberFault::none;
constexpr NumberFault notANumber = NumberFault::notANumber;
constexpr NumberFault outOfRange = NumberFault::outOfRange;

TEST(NumberReading, WholeNumbersAreTheWholeTextInTheirRange) {
  struct Case {
    const char* text;
    NumberFault fault;
    long long value;
  };
  const std::vector<Case> cases = {
      {"7", ok, 7},
      {"-3", ok, -3},
      {"0009", ok, 9},
      {"10", outOfRange, 0},
      {"-11", outOfRange, 0},
      {"99999999999999999999999", outOfRange, 0},  // beyond the type: its range, not garbage
      {"", notANumber, 0},
      {"+5", notANumber, 0},
      {" 5", notANumber, 0},
      {"5 ", notANumber, 0},
      {"5;6", notANumber, 0},  // a prefix is not the number
      {"5.0", notANumber, 0},
      {"0x5", notANumber, 0},
      {"-", notANumber, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = readNumber(std::string_view(c.text), -10LL, 9LL);
    EXPECT_EQ(read.fault, c.fault);
    if (c.fault == ok) {
      EXPECT_EQ(read.value, c.value);
    }
  }
  EXPECT_EQ(readNumber(std::string_view("-1"), 0ULL, 10ULL).fault, notANumber);
  // Character references in XML: hexadecimal, up to the last code point.
  EXPECT_EQ(readWholeNumber(std::string_view("1F600"), 0UL, 0x10FFFFUL, 16).value, 0x1F600UL);
  EXPECT_EQ(readWholeNumber(std::string_view("110000"), 0UL, 0x10FFFFUL, 16).fault, outOfRange);
  EXPECT_EQ(readWholeNumber(std::string_view("12g"), 0UL, 0x10FFFFUL, 16).fault, notANumber);
}

TEST(NumberReading, DecimalsTakeAPointAndAnExponentOnlyWhenAsked) {
  struct Case {
    const char* text;
    DecimalForm form;
    NumberFault fault;
    double value;
  };
  const DecimalForm point = DecimalForm::point;
  const DecimalForm exponent = DecimalForm::exponent;
  const std::vector<Case> cases = {
      {"47.0754", point, ok, 47.0754},
      {"-9.5", point, ok, -9.5},
      {".5", point, ok, 0.5},
      {"90", point, ok, 90},
      {"90.0000001", point, outOfRange, 0},
      {"4.7e1", point, notANumber, 0},
      {"4.7e1", exponent, ok, 47},
      {"1e999", exponent, outOfRange, 0},
      {"47,07", point, notANumber, 0},  // a decimal comma
      {"nan", exponent, notANumber, 0},
      {"-inf", exponent, notANumber, 0},
      {"infinity", exponent, notANumber, 0},
      {"", point, notANumber, 0},
      {"+1", point, notANumber, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = readNumber(std::string_view(c.text), -90.0, 90.0, c.form);
    EXPECT_EQ(read.fault, c.fault);
    if (c.fault == ok) {
      EXPECT_DOUBLE_EQ(read.value, c.value);
    }
  }
}

TEST(NumberReading, TheRangeIsSaidAsAUserWritesIt) {
  EXPECT_EQ(numberRange(1, 9), "a whole number from 1 to 9");
  EXPECT_EQ(numberRange(-90.0, 90.0), "a number from -90 to 90");
  EXPECT_EQ(numberRange(0.001, 3600.0), "a number from 0.001 to 3600");
  EXPECT_EQ(withoutBlanks(" \t48.1 \t"), "48.1");
}

}  // namespace
}  // namespace pelsund
