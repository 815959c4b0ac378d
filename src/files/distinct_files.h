#pragma once

#include <span>
#include <string>

#include "platform/file_system.h"

namespace tarvek {

/// Raises failure 55 when two of `names` are one file: the same device and inode once symbolic
/// links are followed (a hard link, or a symbolic link to another of them). A name that does
/// not exist or cannot be asked about is no other name's file.
void requireDistinctFiles(FileSystem& fileSystem, std::span<const std::string> names);

}  // namespace tarvek
