#pragma once

#include <string>
#include <string_view>

namespace tarvek::exporter {

/// What a run of bytes is as UTF-8.
enum class Utf8Verdict { asciiOnly, utf8, notUtf8 };

/// Whether `bytes` is valid UTF-8 and holds a multi-byte sequence (`utf8`), holds ASCII alone,
/// or is no UTF-8.
Utf8Verdict judgeUtf8(std::string_view bytes);

/// `bytes` with each byte that starts no valid UTF-8 sequence as U+FFFD, so that it is valid
/// UTF-8 whatever it held.
std::string validUtf8(std::string_view bytes);

}  // namespace tarvek::exporter
