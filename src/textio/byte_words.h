#pragma once

#include <cstdint>

namespace tarvek {

/// A word with every one of its eight bytes 1: times a byte value, that value in every byte.
inline constexpr std::uint64_t eachByte = 0x0101010101010101;

/// The bytes of `word` that are 0 get their top bit set, the others none; no byte's result
/// depends on its neighbours.
constexpr std::uint64_t zeroBytes(std::uint64_t word) {
  constexpr std::uint64_t low7 = eachByte * 0x7F;
  return ~(((word & low7) + low7) | word) & (eachByte * 0x80);
}

}  // namespace tarvek
