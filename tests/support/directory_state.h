#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tarvek::testsupport {

/// What a directory holds, one level deep, by entry name: a regular file's bytes; a directory
/// as "<directory>", a symbolic link as "<link to TARGET>", anything else as "<other>". Two
/// states compare equal exactly when the same names hold the same things.
using DirectoryState = std::map<std::string, std::string>;

DirectoryState directoryState(const std::filesystem::path& directory);

/// The state of `directory` and of every directory below it, by path relative to it, so a
/// change anywhere in the tree shows.
DirectoryState treeState(const std::filesystem::path& directory);

}  // namespace tarvek::testsupport
