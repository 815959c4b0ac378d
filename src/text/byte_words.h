#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvek {

/// A word with every one of its eight bytes 1: times a byte value, that value in every byte.
inline constexpr std::uint64_t eachByte = 0x0101010101010101;

/// The bytes of `word` that are 0 get their top bit set, the others none; no byte's result
/// depends on its neighbours.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
  constexpr std::uint64_t low7 = eachByte * 0x7F;
  return ~(((word & low7) + low7) | word) & (eachByte * 0x80);
}

namespace detail {

/// Copies a `count` of `Chunk`'s size to twice its size with two chunks that may overlap, both
/// loaded before either is stored.
template <typename Chunk>
inline void moveTwoChunks(char* to, const char* from, std::size_t count) {
  Chunk head;
  Chunk tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

/// Sixteen bytes, copied as one unit.
struct Bytes16 {
  char bytes[16];
};

}  // namespace detail

/// Copies `count` bytes from `from` to `to`; the two may overlap. Up to 32 bytes (nearly every
/// piece of a line) are copied inline, every byte loaded before any is stored, with two loads
/// that may overlap: a library call costs more than such a copy.
inline void moveBytes(char* to, const char* from, std::size_t count) {
  if (count > 32) {
    std::memmove(to, from, count);
  } else if (count > 16) {
    detail::moveTwoChunks<detail::Bytes16>(to, from, count);
  } else if (count >= 8) {
    detail::moveTwoChunks<std::uint64_t>(to, from, count);
  } else if (count >= 4) {
    detail::moveTwoChunks<std::uint32_t>(to, from, count);
  } else if (count > 0) {
    const char first = from[0];
    const char middle = from[count / 2];
    const char last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

}  // namespace tarvek
