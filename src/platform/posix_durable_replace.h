#pragma once

#include <string>

namespace tarvek {

/// Puts the written file `temporary` in the place of `target` so that a power loss leaves either
/// the old file or the whole new one there: the file reaches the disk (fsync), is renamed over
/// `target`, and then the folder that holds `target` reaches the disk too. 0, or -errno of the
/// step that failed; `temporary` is left for the caller to remove when the rename was not done.
int replaceDurably(const std::string& temporary, const std::string& target);

}  // namespace tarvek
