/*
 * Checks the zero-byte mask against hand-made words, and the byte copy for the lengths 0 to 40
 * with separate and overlapping places.
 */
#include "text/byte_words.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvek {
namespace {

TEST(ByteWords, ZeroBytesMarksExactlyTheBytesThatAreZero) {
  EXPECT_EQ(zeroBytes(0x0000000000000000), 0x8080808080808080u);
  // The top byte 01 stands directly above a zero byte: a subtraction that borrows across bytes
  // would mark it as well.
  EXPECT_EQ(zeroBytes(0x0100FF7F80000201), 0x0080000000800000u);
  EXPECT_EQ(zeroBytes(0xFFFFFFFFFFFFFFFF), 0u);
}

TEST(ByteWords, MoveBytesCopiesEveryLengthAlsoBetweenOverlappingPlaces) {
  std::string source;
  // Places less than 50 apart hold different characters, so a byte fetched from a wrong place
  // nearby shows up.
  for (int i = 0; i < 64; ++i) source += static_cast<char>('A' + i % 50);
  for (std::size_t count = 0; count <= 40; ++count) {
    SCOPED_TRACE(count);
    std::string copy(48, '.');
    moveBytes(copy.data() + 3, source.data(), count);
    EXPECT_EQ(copy, std::string(3, '.') + source.substr(0, count) + std::string(45 - count, '.'));
    for (std::size_t shift : {1u, 5u, 9u, 17u}) {
      // With `count` above `shift` the places overlap, and a plain copy from the front would read
      // bytes it had already overwritten. The untouched `source` serves as the reference.
      std::string forward = source;
      moveBytes(forward.data() + shift, forward.data(), count);
      EXPECT_EQ(forward.substr(shift, count), source.substr(0, count));
      std::string backward = source;
      moveBytes(backward.data(), backward.data() + shift, count);
      EXPECT_EQ(backward.substr(0, count), source.substr(shift, count));
    }
  }
}

}  // namespace
}  // namespace tarvek
