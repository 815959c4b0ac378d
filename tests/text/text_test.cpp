/*
 * Checks the text functions at their limits: joining, trimming, lowercasing, escaping, searching
 * and cutting. Tables of cases cover the functions that accept any input, while failureOf turns a
 * raised FatalError into a number that can be compared. Lengths and positions follow one
 * convention, with texts of at most 32767 bytes and positions counted from one.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <functional>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

// Returns 0 when the operation completes, so an expected failure that never comes shows up as a
// mismatch. Exceptions other than FatalError pass through to the test framework.
int failureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const FatalError& error) {
    return error.number();
  }
  return 0;
}

TEST(Text, ConcatJoinsUpToTheLongestTextAndFailsBeyondIt) {
  EXPECT_EQ(concat("ab", "cd"), "abcd");
  EXPECT_EQ(concat("", ""), "");
  const std::string half(16384, 'x');
  EXPECT_EQ(concat(half, std::string(16383, 'y')).size(), maxTextLength);
  EXPECT_EQ(failureOf([&] { concat(half, half); }), failure::illegalFunctionCall);

  Text grown = half;
  EXPECT_EQ(failureOf([&] { appendText(grown, half); }), failure::illegalFunctionCall);
  // A failed append must leave its target whole; the next append relies on this, since 16384 +
  // 16383 lands exactly on 32767.
  EXPECT_EQ(grown, half);
  appendText(grown, std::string(16383, 'y'));
  EXPECT_EQ(textLength(grown), 32767);
}

TEST(Text, JoinedPiecesFailBeyondTheLongestTextNamingTheLengthTheyReachFirst) {
  const std::string half(16384, 'x');
  checkJoinedLength(half, std::string(16383, 'y'), "");
  try {
    // The running sum goes 16384, 16386, 32770 and passes the limit at the third piece. The
    // message names that sum, not the 49154 bytes of all four.
    checkJoinedLength(half, "ab", half, half);
    ADD_FAILURE() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), failure::illegalFunctionCall);
    EXPECT_NE(error.diagnostic().find("a text of 32770 bytes"), std::string::npos)
        << error.diagnostic();
  }
}

TEST(Text, TrimsRemoveBlanksOnly) {
  // Only spaces count as blanks: a tab or carriage return stays and also shields the spaces behind
  // it.
  const struct {
    std::string_view text, left, right, both;
  } cases[] = {
      {"  a b  ", "a b  ", "  a b", "a b"},
      {"    ", "", "", ""},
      {"", "", "", ""},
      {"\t a \t", "\t a \t", "\t a \t", "\t a \t"},
      {" \ta\r ", "\ta\r ", " \ta\r", "\ta\r"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimLeft(c.text), c.left) << "for \"" << c.text << "\"";
    EXPECT_EQ(trimRight(c.text), c.right) << "for \"" << c.text << "\"";
    EXPECT_EQ(trimBoth(c.text), c.both) << "for \"" << c.text << "\"";
  }
}

TEST(Text, LowerAsciiFoldsAToZAlone) {
  EXPECT_EQ(lowerAscii("GeoBreite: "), "geobreite: ");
  // These are the neighbours of both letter ranges, which catch a range check that is off by one.
  EXPECT_EQ(lowerAscii("@AZ[`az{"), "@az[`az{");
  EXPECT_EQ(lowerAscii("\x8E\x99\x9A\xC1\xDA"), "\x8E\x99\x9A\xC1\xDA");
}

TEST(Text, EscapingWritesOutControlBytesAndKeepsEveryOther) {
  // The case with a zero byte passes its length explicitly, because a plain literal would end at
  // that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"Adr\nesse", "Adr\\nesse"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[31mrot", "\\x1b[31mrot"},
      {std::string("\0\x7f\x1f", 3), "\\x00\\x7f\\x1f"},
      // A backslash of the text's own, CP437 and UTF-8 letters stay.
      {"s/$/\\r/ M\x81nchen M\xc3\xbcnchen ~", "s/$/\\r/ M\x81nchen M\xc3\xbcnchen ~"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escapeControlBytes(text), escaped);
}

TEST(Text, FindTextGivesTheFirstPositionFromOne) {
  // An empty pattern is found at 1 in a text with bytes but gives 0 in an empty one. In "ab:cd: e"
  // the colon at 3 lacks a following space, so ": " is found at 6.
  const struct {
    std::string_view text, pattern;
    int position;
  } cases[] = {
      {"ab:cd: e", ": ", 6}, {"ab:cd: e", ":", 3}, {"abc", "a", 1},  {"abc", "c", 3},
      {"abc", "abcd", 0},    {"abc", "x", 0},      {"abc", "", 1},   {"", "", 0},
      {"", "a", 0},          {"aAa", "A", 2},      {"a, b", ",", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findText(c.text, c.pattern), c.position)
        << "for \"" << c.pattern << "\" in \"" << c.text << "\"";
  }
}

TEST(Text, LeftPartAndRestFromCutWithinTheTextAndFailBelowTheirRange) {
  EXPECT_EQ(leftPart("abc", 0), "");
  EXPECT_EQ(leftPart("abc", 2), "ab");
  EXPECT_EQ(leftPart("abc", 3), "abc");
  EXPECT_EQ(leftPart("abc", 32767), "abc");
  EXPECT_EQ(failureOf([] { leftPart("abc", -1); }), failure::illegalFunctionCall);

  EXPECT_EQ(restFrom("abc", 1), "abc");
  EXPECT_EQ(restFrom("abc", 3), "c");
  // One past the end is a valid start and yields an empty text, as does any later one; only starts
  // below 1 fail.
  EXPECT_EQ(restFrom("abc", 4), "");
  EXPECT_EQ(restFrom("abc", 32767), "");
  EXPECT_EQ(restFrom("", 2), "");
  EXPECT_EQ(failureOf([] { restFrom("abc", 0); }), failure::illegalFunctionCall);
}

}  // namespace
}  // namespace tarvek
