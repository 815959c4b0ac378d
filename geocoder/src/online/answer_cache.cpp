#include "online/answer_cache.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

// Long enough for any number of processes queueing for the lock of a few-row write.
constexpr std::chrono::milliseconds busyTimeout{30000};

}  // namespace

std::unique_ptr<Database> openAnswerCache(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  auto db = std::make_unique<Database>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr,
                                       "the answer cache " + path);
  db->shareAcrossProcesses(busyTimeout);
  return db;
}

}  // namespace pelsund
