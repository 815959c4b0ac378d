/*
 * Checks the text answerLine makes of answers from foundAt and answerWithout, first for ordinary
 * values, then for huge doubles.
 */
#include "protocol/answer.h"

#include <gtest/gtest.h>

#include <string>

namespace pelsund {
namespace {

TEST(AnswerLine, HasFourCommaFieldsAPointSixDecimalsAndCrLf) {
  // A position found at 0,0 keeps its six decimals, which sets it apart from the bare zeros of an
  // answer without one.
  const struct {
    Answer answer;
    const char* line;
  } cases[] = {
      {foundAt(52.5163, 13.3777, 8), "200,8,52.516300,13.377700\r\n"},
      {foundAt(-33.8688197, -151.2092956, 4), "200,4,-33.868820,-151.209296\r\n"},
      {foundAt(0, 0, 9), "200,9,0.000000,0.000000\r\n"},
      {answerWithout(Status::unknown), "602,0,0,0\r\n"},
      {answerWithout(Status::emptyAddress), "601,0,0,0\r\n"},
      {answerWithout(Status::failure), "500,0,0,0\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(answerLine(c.answer), c.line);
}

// No position should reach the line unchecked, but none may make it write garbage either.
TEST(AnswerLine, WritesAnyDoubleInFull) {
  const std::string line = answerLine(foundAt(1e300, -1.7976931348623157e308, 8));
  ASSERT_EQ(line.rfind("200,8,1", 0), 0u);
  // Index 6 is just past "200,8,", so this comma ends the first coordinate.
  const std::size_t comma = line.find(',', 6);
  // Doubles this large are whole numbers, so six decimals lose nothing and exact equality holds.
  EXPECT_EQ(std::stod(line.substr(6, comma - 6)), 1e300);
  EXPECT_EQ(std::stod(line.substr(comma + 1)), -1.7976931348623157e308);
  EXPECT_EQ(line.substr(line.size() - 9), ".000000\r\n");
}

}  // namespace
}  // namespace pelsund
