#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace pelsund {

class Database;

using WallClock = std::chrono::system_clock;

/// How long cached answers count.
struct CacheExpiry {
  std::chrono::seconds found = std::chrono::days(180);
  std::chrono::seconds notFound = std::chrono::days(14);
};

/// The answer cache of a server source: the file, shared with the other sources and processes,
/// and how long its answers count.
struct AnswerCacheOptions {
  std::string path;
  CacheExpiry expiry;
};

/// A connection to the answer cache at `path`, which it creates with the directories above
/// it, all private to the user, ready to be shared with other processes. Throws `DataError`
/// when it cannot, or when something else than a regular file is there.
std::unique_ptr<Database> openAnswerCache(const std::string& path);

}  // namespace pelsund
