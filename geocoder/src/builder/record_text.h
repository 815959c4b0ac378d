#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "builder/text_spill.h"

namespace pelsund {

/// A text that a fixed-size record carries itself rather than by a number in a `TextPool`: one
/// that seldom repeats, as a house number, which would otherwise grow the pool by one entry
/// each. Up to `held` bytes are kept in place; a longer text goes to a `TextSpill`, where it
/// takes budgeted memory or disk, and the record keeps where.
class RecordText {
 public:
  /// The longest text kept in place: six bytes, so that the record of an address stays 64
  /// bytes, and nearly every house number of real extracts fits.
  static constexpr std::size_t held = 6;

  RecordText() = default;
  /// `text`, kept in place or put into `spill`.
  RecordText(std::string_view text, TextSpill& spill);

  /// The text: a view of the record's own bytes, or of `buffer` after reading it from `spill`.
  /// Valid as long as both.
  std::string_view text(TextSpill& spill, std::string& buffer) const;

 private:
  static constexpr std::uint8_t spilled = 0xff;

  std::uint8_t size_ = 0;  // of the text held, or `spilled`
  // The text held, or the offset in the spill of a spilled one, its low bytes first.
  std::array<char, held> bytes_{};
};

}  // namespace pelsund
