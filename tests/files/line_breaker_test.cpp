#include "files/line_breaker.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek {
namespace {

// Blocks of every length up to a few words, each breaker and each other control byte at every
// position: both searches find the same byte from every start.
TEST(LineBreaker, TheSse2SearchFindsWhatThePlainOneFinds) {
  const std::string specials("\n\r\x1A\t\x01\x19\x1B\x7F\x80\xFF", 10);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const char special : specials) {
        std::string block(length, 'x');
        block[at] = special;
        block += std::string(1 + lineBreakerOverread, '\0');
        for (std::size_t from = 0; from <= length; ++from) {
          const std::size_t plain = nextLineBreakerPlain(block.data(), from);
          EXPECT_LE(plain, length);
#if defined(__SSE2__)
          EXPECT_EQ(nextLineBreakerSse2(block.data(), from), plain)
              << "length " << length << ", byte " << int(special) << " at " << at << ", from "
              << from;
#endif
        }
      }
    }
  }
}

TEST(LineBreaker, ThePlainSearchStopsAtTheLineBreakersAndTheNulOnly) {
  EXPECT_EQ(nextLineBreakerPlain("ab\tc\rd", 0), 4u);
  EXPECT_EQ(nextLineBreakerPlain("ab\nc", 0), 2u);
  EXPECT_EQ(nextLineBreakerPlain("ab\nc", 3), 4u);
  EXPECT_EQ(nextLineBreakerPlain("a\032b", 0), 1u);
  EXPECT_EQ(nextLineBreakerPlain("\x01\x19\x1B", 0), 3u);
}

}  // namespace
}  // namespace tarvek
