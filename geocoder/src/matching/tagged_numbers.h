#pragma once

#include <optional>
#include <string_view>

namespace pelsund {

/// The house numbers a number key stands for: `low` to `high`, each with the letters `first`
/// to `last` (none when `first` is 0). "12" is 12; "12a" 12a; "12a-d", "12a-12d" and "12a/b"
/// are 12 with letters; "12-14" is 12 to 14.
struct NumberSpan {
  long low = 0;
  long high = 0;
  char first = 0;
  char last = 0;
};

/// The span of the number key `key`; none for a key of no such form, such as "12/1", a part of
/// building 12.
std::optional<NumberSpan> numberSpan(std::string_view key);

/// True when the number key `inner`, not itself `outer`, lies in the tagged span `outer`: a
/// number within a range, of the range's parity where both its ends share one ("12" in
/// "10-14"); letters within a range of letters of the same number ("10b" and "10a/b" in
/// "10a-d").
bool liesIn(std::string_view inner, std::string_view outer);

}  // namespace pelsund
