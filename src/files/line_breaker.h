#pragma once

#include <cstddef>

namespace tarvek {

/// Room a block must have behind the NUL that follows it, for `nextLineBreaker` to read.
inline constexpr std::size_t lineBreakerOverread = 15;

/// The index of the first NUL, LF, CR or Ctrl-Z at or after `from` in a block that a NUL
/// follows: the plain search, with strcspn.
std::size_t nextLineBreakerPlain(const char* block, std::size_t from);

#if defined(__SSE2__)
/// The same search, sixteen bytes at a time, so it may read up to `lineBreakerOverread` bytes
/// past that NUL. Every line of a dossier is searched, and this costs about half the plain one.
std::size_t nextLineBreakerSse2(const char* block, std::size_t from);
#endif

/// The search the text files use: the SSE2 one where the processor has it.
inline std::size_t nextLineBreaker(const char* block, std::size_t from) {
#if defined(__SSE2__)
  return nextLineBreakerSse2(block, from);
#else
  return nextLineBreakerPlain(block, from);
#endif
}

}  // namespace tarvek
