#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "online/answer_cache.h"

namespace pelsund {

class Database;

/// The time of each source's next request, and the sources that are down, in the answer cache,
/// so that every pelsund process keeps to a server's rate and leaves a failing one alone
/// together. Several threads may share one limiter.
class RateLimiter {
 public:
  /// Uses the cache at `path` (see `openAnswerCache`), opened on the first reservation, and
  /// reads `clock` once it holds the file's lock.
  explicit RateLimiter(const std::string& path, WallClock::time_point (*clock)() = &WallClock::now);
  ~RateLimiter();
  RateLimiter(const RateLimiter&) = delete;
  RateLimiter& operator=(const RateLimiter&) = delete;

  /// Reserves the next request to `source` at the earliest `interval` after the one reserved
  /// before it, by any process, and returns the time it may be made (`now` or later, `now`
  /// being when the caller read the clock, and later still when the file's lock was waited
  /// for). Turns
  /// are reserved in the file a block at a time, as many as fit in `turnBlockSpan` (at least
  /// one): a fast server is not held up by a write for each request, and a turn of the block
  /// that has passed unused is dropped, never made up for. The turns a process reserved are
  /// given back once it has ended, and a next turn further ahead than the living processes'
  /// turns reach is brought back to the one a request just made would leave. A wait of more than a
  /// few seconds is told on standard error, once for each source.
  WallClock::time_point reserveRequest(const std::string& source, WallClock::duration interval,
                                       WallClock::time_point now);

  /// How far ahead one reservation in the file reaches at most.
  static constexpr std::chrono::milliseconds turnBlockSpan{10};

  /// Marks `source` down for every process for `downTime` from `now`: it failed through all
  /// its retries, and asking it again at once would only cost each call as long again.
  void markDown(const std::string& source, WallClock::time_point now);

  /// When `source` is down at `now`: until when, and whether this is the first question since
  /// it was marked (which tells the user, once for all processes).
  struct Down {
    WallClock::time_point until;
    bool first = false;
  };
  std::optional<Down> down(const std::string& source, WallClock::time_point now);

  /// How long a source that failed is left alone.
  static constexpr std::chrono::seconds downTime{60};

 private:
  /// Turns of one source reserved in the file and not handed out yet.
  struct TurnBlock {
    long long nextUs = 0;
    long long intervalUs = 0;
    long long left = 0;
  };

  /// Reserves `spanUs` of turns of `source` in the file; returns the first one.
  long long reserveTurns(const std::string& source, long long spanUs, long long nowUs);
  /// Where the turns of `source` that living processes hold beyond `afterUs` end (0 for none),
  /// within the reservation's transaction; forgets the turns of processes that have ended, and
  /// those that have passed by `nowUs`.
  long long liveTurnsEnd(const std::string& source, long long nowUs, long long afterUs);
  /// The connection to the file, opened on its first use.
  Database& db();

  std::string path_;
  WallClock::time_point (*clock_)();
  std::mutex mutex_;
  std::unique_ptr<Database> db_;
  std::map<std::string, TurnBlock> turns_;
  /// The sources whose long wait was told.
  std::set<std::string> told_;
};

}  // namespace pelsund
