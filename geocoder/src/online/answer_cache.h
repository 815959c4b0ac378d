#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "protocol/answer.h"
#include "sources/town.h"

struct sqlite3;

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

/// The answers of the online sources, the time of each source's next request, and the names
/// of the countries that answers are checked against, in one
/// SQLite file shared by every pelsund process (WAL mode, waiting on a busy lock rather than
/// failing). One cache object serves one thread.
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
  /// before it, by any process, and returns the time it may be made: the time `now` gives once
  /// the lock is held (the wait for it does not count), or later.
  WallClock::time_point reserveRequest(const std::string& source, WallClock::duration interval,
                                       const std::function<WallClock::time_point()>& now);

  /// True once `storeCountryNames` has been called, even with no countries.
  bool hasCountryNames();
  /// Keeps every name of `countries` for `countryNamed`.
  void storeCountryNames(const std::vector<Country>& countries);
  /// The code of the country whose normalised name is `name`, if one has that name.
  std::optional<std::string> countryNamed(const std::string& name);

  CacheStats stats(const CacheExpiry& expiry, WallClock::time_point now);
  /// Removes every answer.
  void clear();
  /// Removes the answers for `address` (normalised) from every source; returns how many.
  long long forget(const std::string& address);

 private:
  void execute(const char* sql);
  sqlite3* db_ = nullptr;
  std::string path_;
};

/// Where the cache lives: $XDG_CACHE_HOME/pelsund/answers.db, else ~/.cache/pelsund/answers.db.
/// `lookup` gives the value of an environment variable or null.
std::string defaultCachePath(const char* (*lookup)(const char*));

}  // namespace pelsund
