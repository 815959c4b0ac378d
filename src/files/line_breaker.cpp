#include "files/line_breaker.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <bit>

#include <emmintrin.h>
#endif

namespace tarvek {

std::size_t nextLineBreakerPlain(const char* block, std::size_t from) {
  return from + std::strcspn(block + from, "\n\r\x1A");
}

#if defined(__SSE2__)

std::size_t nextLineBreakerSse2(const char* block, std::size_t from) {
  // The byte values that end a run of line text (NUL, LF, CR and Ctrl-Z), as bits of a word.
  // All are below 0x1B, so one unsigned comparison finds every candidate.
  constexpr std::uint32_t lineBreakerBits =
      (1u << '\0') | (1u << '\n') | (1u << '\r') | (1u << '\x1A');
  const __m128i highestCandidate = _mm_set1_epi8('\x1A');
  for (std::size_t i = from;; i += sizeof(__m128i)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
    // A byte is a candidate when it is its own minimum with 0x1A: it is 0x1A or below.
    auto candidates = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestCandidate), bytes)));
    // Other control bytes (a tab, say) are candidates too, and are passed over.
    while (candidates != 0) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
      if ((lineBreakerBits >> static_cast<unsigned char>(block[at])) & 1u) return at;
      candidates &= candidates - 1;
    }
  }
}

#endif

}  // namespace tarvek
