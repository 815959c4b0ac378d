#pragma once

#include <string>
#include <string_view>

namespace pelsund {

/// `address` (CP437 or UTF-8, told apart as `looksLikeUtf8` does) in UTF-8, as servers take it.
std::string utf8Address(std::string_view address);

}  // namespace pelsund
