#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarvek {

/// A text is a byte string of 0 to 32,767 bytes; every byte is one character and no byte value
/// is special. Positions count from 1; position 0 means "not found". A blank is the space
/// character alone.
using Text = std::string;

/// The longest text there can be.
inline constexpr std::size_t maxTextLength = 32767;

/// a + b; raises failure 5 when the result would be longer than `maxTextLength`.
Text concat(std::string_view a, std::string_view b);

/// Appends `b` to `a` under the same limit as `concat`.
void appendText(Text& a, std::string_view b);

/// Raises failure 5 for `pieces` too long joined, naming the length at which they outgrow the
/// limit.
[[noreturn]] void raiseJoinedTooLong(std::initializer_list<std::string_view> pieces);

/// The length of a piece of a joined text: a string literal's is known when the program is
/// built, so list lines with fixed parts cost no length test for them.
template <std::size_t size>
constexpr std::size_t pieceLength(const char (&)[size]) {
  return size - 1;
}
inline std::size_t pieceLength(std::string_view piece) { return piece.size(); }

/// The length of `pieces` joined.
template <typename... Pieces>
std::size_t joinedLength(const Pieces&... pieces) {
  return (std::size_t{0} + ... + pieceLength(pieces));
}

/// Raises failure 5, as appending the pieces one by one with `appendText` would, when `pieces`
/// (string literals or texts) joined would be longer than `maxTextLength`. Inline: every list
/// line is checked.
template <typename... Pieces>
void checkJoinedLength(const Pieces&... pieces) {
  if (joinedLength(pieces...) > maxTextLength) [[unlikely]] {
    raiseJoinedTooLong({std::string_view(pieces)...});
  }
}

/// The number of bytes of `s`.
int textLength(std::string_view s);

// The trims stay inline: every line of a dossier is trimmed.

/// `s` without its leading blanks (0x20 only: a tab or any other byte stops the trim).
inline std::string_view trimLeft(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  return {s.data() + first, s.size() - first};
}
/// `s` without its trailing blanks.
inline std::string_view trimRight(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return {s.data(), end};
}
/// `s` without blanks at either end.
inline std::string_view trimBoth(std::string_view s) {
  // Most lines and values have no blank at either end.
  if (s.empty() || (s.front() != ' ' && s.back() != ' ')) return s;
  return trimLeft(trimRight(s));
}

/// `s` with its control bytes (below 0x20, and 0x7F) written out, so that a diagnostic stays
/// one line and sends a terminal no control sequence: LF as \n, CR as \r, TAB as \t, any
/// other as \xHH (ESC as \x1b). Every other byte, those from 0x80 up included, is kept.
std::string escapeControlBytes(std::string_view s);

/// `s` with A to Z turned into a to z; every other byte, those from 0x80 up included, unchanged.
Text lowerAscii(std::string_view s);

/// The position (from 1) of the first occurrence of `pattern` in `s`, 0 when there is none.
/// An empty `s` gives 0 whatever the pattern; an empty pattern in a non-empty `s` gives 1.
int findText(std::string_view s, std::string_view pattern);

/// The first `n` bytes of `s` (all of it when it is shorter); raises failure 5 for n below 0.
std::string_view leftPart(std::string_view s, int n);

/// The bytes of `s` from position `p` to the end, empty when p lies past the end;
/// raises failure 5 for p below 1.
std::string_view restFrom(std::string_view s, int p);

}  // namespace tarvek
