#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sqlite/sqlite.h"

namespace pelsund {

/// A file that a derived database is built from, as it was when the build read it.
struct SourceFile {
  std::string path;
  /// Both -1 when the file does not exist.
  std::int64_t size = -1;
  std::int64_t modifiedNanoseconds = -1;

  bool operator==(const SourceFile&) const = default;
};

/// The size and modification time of the file at `path` now.
SourceFile describeFile(const std::string& path);

/// Writes a derived database's own tables into `db` (inside a transaction) and returns the
/// files it read, each described before it was read.
using DatabaseBuilder = std::function<std::vector<SourceFile>(Database& db)>;

/// A database derived from other files, kept as `name` in `directory` (the user's cache) so
/// that it is built once, not on every call. The copy there is used when it was built by the
/// same `recipe` (what the build depends on besides its files: versions, settings) and none of
/// its files has changed in size or modification time; a copy that is stale or not a database
/// at all is built anew into a temporary file beside it and renamed into place, so that
/// concurrent callers only ever see a whole database. When `directory` is empty or cannot be
/// written, the database is built in memory for this process alone; an error that building in
/// memory meets as well (one of `build`'s files) propagates, as does a FIFO or a device where
/// the copy belongs. New directories are the user's alone (0700), and so is the copy (0600).
std::unique_ptr<Database> openDerived(const std::string& directory, const std::string& name,
                                      const std::string& recipe, const DatabaseBuilder& build);

}  // namespace pelsund
