#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvek {

/// The reason, for a line on standard error, why the dossier `file` is refused when a Ctrl-Z
/// on line `line`, `offset` bytes from its start, ends its text and other bytes follow: the
/// records behind it would be dropped without a word, and lost when the copy replaces the
/// dossier. It says how to remove the Ctrl-Z.
std::string earlyEndOfTextRefusal(std::string_view file, std::int64_t line, std::int64_t offset);

}  // namespace tarvek
