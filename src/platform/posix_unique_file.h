#pragma once

#include <string>

namespace tarvek {

/// Creates a new empty file named `stem` followed by six characters that no other file in its
/// directory has, with the permissions any new file gets (0666 less the umask), and closes it.
/// 0 with the file's name in `name`, or -errno, leaving no file behind.
int createUniqueFile(const std::string& stem, std::string& name);

}  // namespace tarvek
