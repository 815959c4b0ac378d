#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace pelsund {

/// What is at a path, by its status alone: opening a FIFO or a device (`special`) to look could
/// block or read without end.
enum class FileKind { missing, regular, directory, special };

/// What is at `path`, links followed.
FileKind fileKind(const std::string& path);

/// Creates `directory` and the missing ones above it, each new one readable by its owner
/// alone (0700); those already there stay as they are. Sets `error` when one cannot be made.
void createPrivateDirectories(const std::filesystem::path& directory, std::error_code& error);

/// Creates the empty file `path` readable by its owner alone (0600), or makes the one there so
/// (one made before folders and files were kept private), so that SQLite, which gives a
/// database's journal files the mode of the database, keeps them private too. One there is
/// taken only when it is the caller's regular file with no other name, not followed where it is
/// a link. False, with errno, when it can do neither.
bool createPrivateFile(const std::string& path);

}  // namespace pelsund
