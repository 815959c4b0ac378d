/*
 * Pins down the number conversions in both directions, mostly with tables of inputs and exact
 * results. Refusals are thrown as FatalError; failureOf turns them into plain numbers, so that
 * accepted and refused texts can share one table. The reading tests go from ordinary decimals to
 * the digit and length limits, then to the & forms, the type marks and overflow.
 */
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

// The result 0 means that textToNumber returned normally; its value is dropped.
int failureOf(std::string_view text) {
  try {
    textToNumber(text);
  } catch (const FatalError& error) {
    return error.number();
  }
  return 0;
}

TEST(NumberToText, ShowsASignPositionAndAtMostSevenDigits) {
  // The zero before the point is left out, and the plain form is kept while seven places are
  // enough: 0.0000001 needs exactly seven behind the point, but 0.00000015 would need eight and
  // turns into 1.5E-07.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {7.0f, " 7"},
      {126.0f, " 126"},
      {1200.0f, " 1200"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {-3.0f, "-3"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {2.0f / 3.0f, " .6666667"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.00000001f, " 1E-08"},
      {3.4e38f, " 3.4E+38"},
      {FLT_MAX, " 3.402823E+38"},
      {FLT_TRUE_MIN, " 1.401298E-45"},
      {-123456.7f, "-123456.7"},
      // These floats lie just below the power of ten: the rounding carries through every digit.
      {0.01f, " .01"},
      {0.000001f, " .000001"},
      {0.000000001f, " 1E-09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(numberToText(c.value), c.text) << "for " << c.value;
  }
}

TEST(NumberToText, PrintedFormAddsExactlyOneBlank) {
  EXPECT_EQ(printedNumber(0.0f), " 0 ");
  EXPECT_EQ(printedNumber(7.0f), " 7 ");
  EXPECT_EQ(printedNumber(-2.5f), "-2.5 ");
  EXPECT_EQ(printedNumber(10000000.0f), " 1E+07 ");
}

TEST(TextToNumber, ReadsDecimalNumbers) {
  // Blanks and line ends inside a number are skipped, so "1 2" is 12, and D works like E. Reading
  // stops at the first byte that does not fit: "1,5" gives 1, an exponent without digits is
  // ignored, and a text with no number at its start gives 0.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"8", 8},
      {" 8", 8},
      {" 8 ", 8},
      {"8.5", 8.5},
      {"", 0},
      {"abc", 0},
      {"6x", 6},
      {"1 2", 12},
      {"8 5", 85},
      {"5.0001", 5.0001},
      {"-7", -7},
      {"+7", 7},
      {"- 5", -5},
      {"1e1", 10},
      {"2D-1", 0.2},
      {"1,5", 1},
      {"1E", 1},
      {"1e+", 1},
      {".5", 0.5},
      {"5.", 5},
      {".", 0},
      {"-", 0},
      {"E5", 0},
      {"1.2.3", 1.2},
      {"\t\n 42", 42},
      {"4\r\n2", 42},
      {"1 e 2", 100},
      {"0.0025", 0.0025},
      {"007", 7},
      {"1e-400", 0},
      {"0e999", 0},
      {"-1e-99999999999", 0},
      {"1.7976931348623158e308", DBL_MAX},
  };
  for (const auto& c : cases) {
    // The comparison is exact: a result one bit away from the literal's double fails.
    EXPECT_EQ(textToNumber(c.text), c.value) << "for \"" << c.text << "\"";
  }
}

TEST(TextToNumber, UsesOnlyTheFirstEighteenSignificantDigits) {
  // 9007199254740993 lies halfway between two doubles: the digits past the 18th would tip
  // it upwards, but they are dropped, so it rounds to even.
  EXPECT_EQ(textToNumber("9007199254740993.00001"), 9007199254740992.0);
  EXPECT_EQ(textToNumber("9007199254740993.00000"), 9007199254740992.0);
  // The 18 digits kept are 900719925474099300. The four dropped ones still count as places, so the
  // exponent -6 becomes -2 and the value is again the halfway case.
  EXPECT_EQ(textToNumber("9007199254740993000001e-6"), 9007199254740992.0);
  // Zeros in front of the first other digit do not use up the 18.
  EXPECT_EQ(textToNumber("0.0000009007199254740993000001e22"), 9007199254740992.0);
  // Digits past the 18th before the point still count as places.
  EXPECT_EQ(textToNumber("1234567890123456789012"), 1.23456789012345678e21);
}

TEST(TextToNumber, ExaminesAtMost255BytesAfterTheLeadingBlanks) {
  const std::string zeros(254, '0');
  // The 254 zeros make the 1 the 255th byte, so the 2 behind it is not read. The cases below show
  // that neither leading blanks nor the &H count towards the limit.
  EXPECT_EQ(textToNumber(zeros + "12"), 1);
  EXPECT_EQ(textToNumber("   " + zeros + "12"), 1);
  EXPECT_EQ(textToNumber("&H" + zeros + "12"), 1);
  // Here the % is byte 256 and goes unseen; with one blank less it is byte 255, and 40000 is too
  // large for it.
  EXPECT_EQ(textToNumber("40000" + std::string(250, ' ') + "%"), 40000);
  EXPECT_EQ(failureOf("40000" + std::string(249, ' ') + "%"), failure::typeMismatch);
}

TEST(TextToNumber, ReadsHexadecimalAndOctalWholeNumbers) {
  // A value that fits 16 bits is read as a signed 16-bit number, so &HFFFF is -1 while &H10000 is
  // 65536; a closing & asks for 32 bits and makes &HFFFF& 65535. Unlike in decimals, a blank ends
  // the number, so "&H 1" is 0.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"&H1F", 31},
      {"&h1f", 31},
      {"&H10", 16},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&HFFFF&", 65535},
      {"&HFFFFFFFF&", -1},
      {"&H-1", -1},
      {"&H+10", 16},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&-17", -15},
      {"&18", 1},
      {"&H1G", 1},
      {"&H 1", 0},
      {"&", 0},
      {"&HFFFF%", -1},
      {"&H1F!", 31},
      // The ninth digit would overflow 32 bits and ends the number.
      {"&H1FFFFFFFF", 536870911},
      {" \t&H10", 16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textToNumber(c.text), c.value) << "for \"" << c.text << "\"";
  }
}

TEST(TextToNumber, TypeMarksMustFitTheNumber) {
  // The mark % takes whole numbers from -32768 to 32767, and & those of signed 32 bits. A point or
  // an exponent rules both out even when the value is whole, as in "1.%". In "40000 %" the blank
  // is skipped and the mark counts, but in "&H10000 %" the blank has already ended the number.
  const struct {
    const char* text;
    int failure;
  } cases[] = {
      {"32767%", 0},
      {"-32768%", 0},
      {"40000%", failure::typeMismatch},
      {"-32769%", failure::typeMismatch},
      {"40000 %", failure::typeMismatch},
      {"1.5%", failure::typeMismatch},
      {"1.%", failure::typeMismatch},
      {"1e2%", failure::typeMismatch},
      {"2147483647&", 0},
      {"-2147483648&", 0},
      {"2147483648&", failure::typeMismatch},
      {"1.0&", failure::typeMismatch},
      {"&H10000%", failure::typeMismatch},
      {"&H10000 %", 0},
      {"1.5!", 0},
      {"1e300#", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.text), c.failure) << "for \"" << c.text << "\"";
  }
}

TEST(TextToNumber, AValueBeyondTheLargestDoubleIsAnOverflow) {
  // 1.797693134862316e308 is just too large to round down to DBL_MAX, as 1.7976931348623158e308
  // still does. In the last text 200 zeros and the exponent 200 are each within range, but
  // together they make 1e400.
  const std::string texts[] = {"1e309", "-1e309", "1.797693134862316e308", "1e99999999999999",
                               "1" + std::string(200, '0') + "e200"};
  for (const std::string& text : texts) {
    EXPECT_EQ(failureOf(text), failure::overflow) << "for \"" << text << "\"";
  }
  try {
    textToNumber("1 e309");
    // Without this line the test would pass unnoticed if nothing were thrown.
    FAIL() << "no failure raised";
  } catch (const FatalError& error) {
    // The message shows the number as it was collected, without the blank of the input.
    EXPECT_EQ(error.diagnostic(), "the number 1e309 is too large for a double");
  }
}

}  // namespace
}  // namespace tarvek
