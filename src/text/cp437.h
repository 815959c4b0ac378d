#pragma once

#include <string>
#include <string_view>

namespace tarvek {

/// The Unicode code point that code page 437 shows for `byte`; bytes below 0x80 are ASCII and
/// map to themselves.
char32_t cp437CodePoint(unsigned char byte) noexcept;

/// `cp437` (one character per byte) in UTF-8: ASCII bytes as they are, every byte from 0x80 up
/// as the UTF-8 form of its code page 437 character.
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace tarvek
