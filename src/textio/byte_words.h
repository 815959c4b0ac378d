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

/// Copies `count` bytes from `from` to `to`; the two may overlap. Up to 16 bytes (most pieces of
/// a line) are copied inline, every byte loaded before any is stored, with two loads that may
/// overlap: a library call costs more than such a copy.
inline void moveBytes(char* to, const char* from, std::size_t count) {
  if (count > 16) {
    std::memmove(to, from, count);
  } else if (count >= 8) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
  } else if (count >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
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
