#include "cache/derived_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "data_error.h"
#include "disk/file_replace.h"
#include "disk/private_files.h"

namespace pelsund {
namespace {

constexpr const char* memory = ":memory:";

// The cached file is replaced by a rename, never written in place, so readers may open it as
// immutable.
std::unique_ptr<Database> openCopy(const std::string& path) {
  return Database::openImmutable(path);
}

// The copy at `path` when it is fresh; its schema, once read here, serves the caller too.
std::unique_ptr<Database> freshCopy(const std::string& path, const std::string& recipe) {
  try {
    std::unique_ptr<Database> db = openCopy(path);
    {
      Statement& recorded = db->cached("SELECT recipe FROM derived_recipe");
      const StatementRun recipeRun(recorded);
      if (!recorded.step() || recorded.text(0) != recipe) return nullptr;
      Statement& files = db->cached("SELECT path, size, modified FROM derived_from");
      const StatementRun filesRun(files);
      while (files.step()) {
        const SourceFile recordedFile{files.text(0), files.integer(1), files.integer(2)};
        if (describeFile(recordedFile.path) != recordedFile) return nullptr;
      }
    }
    return db;
  } catch (const DataError&) {
    return nullptr;  // missing, or not such a database
  }
}

void fill(Database& db, const std::string& recipe, const DatabaseBuilder& build) {
  db.execute(
      "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"
      "CREATE TABLE derived_recipe(recipe TEXT NOT NULL);"
      "CREATE TABLE derived_from(path TEXT NOT NULL, size INTEGER, modified INTEGER);");
  Statement(db, "INSERT INTO derived_recipe VALUES (?1)").bind(1, recipe).run();
  Statement insert(db, "INSERT INTO derived_from VALUES (?1, ?2, ?3)");
  for (const SourceFile& file : build(db)) {
    insert.bind(1, file.path).bind(2, file.size).bind(3, file.modifiedNanoseconds).run();
  }
  db.execute("COMMIT");
}

// A build that was killed leaves its temporary file behind; one older than any build takes is
// removed when the next build of the same database is done.
void removeAbandonedBuilds(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const std::string prefix = path.filename().string() + ".";
  const auto abandoned = fs::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code status;
  for (const fs::directory_entry& entry : fs::directory_iterator(path.parent_path(), status)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
        entry.last_write_time(status) < abandoned) {
      fs::remove(entry.path(), status);
    }
  }
}

// Builds into a temporary file in the cache directory and renames it to `path`; false when the
// directory cannot take it, or the build failed (which building in memory then tells apart).
bool buildInPlace(const std::string& path, const std::string& recipe,
                  const DatabaseBuilder& build) {
  std::error_code ignored;
  createPrivateDirectories(std::filesystem::path(path).parent_path(), ignored);
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  close(fd);
  try {
    {
      Database db(temporary, SQLITE_OPEN_READWRITE);
      fill(db, recipe, build);
    }
    // Written without syncs, the copy reaches the disk only here.
    replaceFile(temporary, path);
    removeAbandonedBuilds(path);
    return true;
  } catch (const DataError&) {
  } catch (...) {
    unlink(temporary.c_str());
    throw;
  }
  unlink(temporary.c_str());
  return false;
}

}  // namespace

SourceFile describeFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return SourceFile{path, -1, -1};
  return SourceFile{path, status.st_size,
                    std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::unique_ptr<Database> openDerived(const std::string& directory, const std::string& name,
                                      const std::string& recipe, const DatabaseBuilder& build) {
  if (!directory.empty()) {
    const std::string path = (std::filesystem::path(directory) / name).string();
    // Opening a FIFO or a device would block or read without end.
    if (fileKind(path) == FileKind::special) throw DataError(path + " is not a regular file");
    if (std::unique_ptr<Database> fresh = freshCopy(path, recipe)) return fresh;
    if (buildInPlace(path, recipe, build)) return openCopy(path);
  }
  auto db = std::make_unique<Database>(memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  fill(*db, recipe, build);
  return db;
}

}  // namespace pelsund
