#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/answer.h"
#include "sources/town.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pelsund {

/// How long cached answers count.
struct CacheExpiry {
  std::chrono::seconds found = std::chrono::days(180);
  std::chrono::seconds notFound = std::chrono::days(14);
};

/// What the cache holds.
struct CacheStats {
  long long found = 0;
  long long notFound = 0;
  /// Of those, how many have expired under the expiry asked about.
  long long expired = 0;
};

using WallClock = std::chrono::system_clock;

/// Normalised country names and the ISO 3166 codes (upper case) of their countries.
using CountryNames = std::unordered_map<std::string, std::string>;

/// The answers of the online sources, the time of each source's next request, and the names
/// of the countries that answers are checked against, in one
/// SQLite file shared by every pelsund process (WAL mode, waiting on a busy lock rather than
/// failing). One cache object may serve several threads: each call holds it alone, since
/// threads that each had a connection of their own would queue for the file's lock by
/// sleeping.
class AnswerCache {
 public:
  /// Opens or creates the cache at `path`, and the directories above it. Throws `DataError`
  /// when it cannot.
  explicit AnswerCache(const std::string& path);
  ~AnswerCache();
  AnswerCache(const AnswerCache&) = delete;
  AnswerCache& operator=(const AnswerCache&) = delete;

  /// The answer stored for `address` (normalised) from `source`, unless it expired by `now`.
  std::optional<Answer> find(const std::string& source, const std::string& address,
                             const CacheExpiry& expiry, WallClock::time_point now);

  /// Stores a found or not-found answer with its time; other statuses (failures) are passed
  /// over, so that they are asked again.
  void store(const std::string& source, const std::string& address, const Answer& answer,
             WallClock::time_point now);

  /// Reserves the next request to `source` at the earliest `interval` after the one reserved
  /// before it, by any process, and returns the time it may be made (`now` or later).
  WallClock::time_point reserveRequest(const std::string& source, WallClock::duration interval,
                                       WallClock::time_point now);

  /// Keeps every name of `countries` for `countryNames`.
  void storeCountryNames(const std::vector<Country>& countries);
  /// The country names kept, none before `storeCountryNames` has been called.
  std::optional<CountryNames> countryNames();

  CacheStats stats(const CacheExpiry& expiry, WallClock::time_point now);
  /// Removes every answer.
  void clear();
  /// Removes the answers for `address` (normalised) from every source; returns how many.
  long long forget(const std::string& address);

 private:
  void execute(const char* sql);
  /// The statement of `sql` (a string literal), prepared on its first use.
  sqlite3_stmt* prepared(const char* sql);
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
  std::string path_;
};

/// The cache at `path`, opened once for all the sources and threads of this process that use
/// it at the same time.
std::shared_ptr<AnswerCache> sharedAnswerCache(const std::string& path);

/// Where the cache lives: $XDG_CACHE_HOME/pelsund/answers.db, else ~/.cache/pelsund/answers.db.
/// `lookup` gives the value of an environment variable or null.
std::string defaultCachePath(const char* (*lookup)(const char*));

}  // namespace pelsund
