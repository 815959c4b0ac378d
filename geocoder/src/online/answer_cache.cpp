#include "online/answer_cache.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "data_error.h"
#include "disk/private_files.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

// Long enough for any number of processes queueing for the lock of a few-row write.
constexpr std::chrono::milliseconds busyTimeout{30000};

}  // namespace

std::unique_ptr<Database> openAnswerCache(const std::string& path) {
  // It holds every address sent to a server: for its owner's eyes alone.
  std::error_code error;
  createPrivateDirectories(std::filesystem::path(path).parent_path(), error);
  if (fileKind(path) == FileKind::special) {
    throw DataError("the answer cache " + path + " is not a regular file");
  }
  createPrivateFile(path);
  auto db = std::make_unique<Database>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr,
                                       "the answer cache " + path);
  db->shareAcrossProcesses(busyTimeout);
  return db;
}

}  // namespace pelsund
