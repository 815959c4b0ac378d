#include "online/rate_limiter.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "disk/process_ids.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS request_turns ("
    " source TEXT PRIMARY KEY NOT NULL, next_at_us INTEGER NOT NULL,"
    " reserved_at_us INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS turn_holders ("
    " source TEXT NOT NULL, pid INTEGER NOT NULL, turns_end_us INTEGER NOT NULL,"
    " PRIMARY KEY (source, pid)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS sources_down ("
    " source TEXT PRIMARY KEY NOT NULL, until_us INTEGER NOT NULL, asked INTEGER NOT NULL)"
    " WITHOUT ROWID;";

long long microseconds(WallClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Once the turns of a source have been reserved at a time further ahead of a process's clock
// than this, its clock must have been set back since: those turns no longer hold it up. Less
// is what a wait for the file's lock may put between reading the clock and reserving.
constexpr long long clockSetBackUs = 10'000'000;

// A wait for a turn longer than this is told on standard error, once for each source.
constexpr long long toldWaitUs = 3'000'000;

}  // namespace

RateLimiter::RateLimiter(const std::string& path, WallClock::time_point (*clock)())
    : path_(path), clock_(clock) {}

RateLimiter::~RateLimiter() = default;

WallClock::time_point RateLimiter::reserveRequest(const std::string& source,
                                                  WallClock::duration interval,
                                                  WallClock::time_point now) {
  const std::lock_guard lock(mutex_);
  const long long nowUs = microseconds(now);
  const long long intervalUs = std::max<long long>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(interval).count());
  TurnBlock& block = turns_[source];
  while (block.left > 0 && block.nextUs < nowUs) {
    block.nextUs += block.intervalUs;
    --block.left;
  }
  if (block.left == 0 || block.intervalUs != intervalUs) {
    const long long count = std::clamp<long long>(
        std::chrono::duration_cast<std::chrono::microseconds>(turnBlockSpan).count() / intervalUs,
        1, 1000);
    block = {reserveTurns(source, count * intervalUs, nowUs), intervalUs, count};
  }
  const long long turn = block.nextUs;
  block.nextUs += intervalUs;
  --block.left;
  if (turn - nowUs > toldWaitUs && told_.insert(source).second) {
    std::cerr << "pelsund: " << source << ": waiting " << (turn - nowUs + 500'000) / 1'000'000
              << " s for a turn under its rate limit, behind the requests that other calls have "
                 "reserved (said once)\n";
  }
  return WallClock::time_point(
      std::chrono::duration_cast<WallClock::duration>(std::chrono::microseconds(turn)));
}

Database& RateLimiter::db() {
  if (!db_) {
    db_ = openAnswerCache(path_);
    db_->execute(schema);
  }
  return *db_;
}

void RateLimiter::markDown(const std::string& source, WallClock::time_point now) {
  const std::lock_guard lock(mutex_);
  // A call that was under way while another marked the source keeps the mark as told.
  const StatementRun mark(
      db().cached("INSERT INTO sources_down VALUES (?1, ?2, 0) ON CONFLICT (source) DO UPDATE"
                  " SET until_us = ?2, asked = CASE WHEN until_us > ?3 THEN asked ELSE 0 END"));
  mark->bind(1, source)
      .bind(2, static_cast<std::int64_t>(microseconds(now + downTime)))
      .bind(3, static_cast<std::int64_t>(microseconds(now)))
      .run();
}

std::optional<RateLimiter::Down> RateLimiter::down(const std::string& source,
                                                   WallClock::time_point now) {
  const std::lock_guard lock(mutex_);
  const long long nowUs = microseconds(now);
  // A mark further ahead than it is ever set was made before the clock was set back.
  const long long latestUs =
      nowUs + std::chrono::duration_cast<std::chrono::microseconds>(downTime).count();
  const StatementRun ask(
      db().cached("UPDATE sources_down SET asked = asked + 1 WHERE source = ?1 AND until_us > ?2"
                  " AND until_us <= ?3 RETURNING until_us, asked"));
  ask->bind(1, source)
      .bind(2, static_cast<std::int64_t>(nowUs))
      .bind(3, static_cast<std::int64_t>(latestUs));
  if (!ask->step()) return std::nullopt;
  return Down{WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(
                  std::chrono::microseconds(ask->integer(0)))),
              ask->integer(1) == 1};
}

long long RateLimiter::liveTurnsEnd(const std::string& source, long long nowUs, long long afterUs) {
  Database& file = db();
  {
    const StatementRun prune(
        file.cached("DELETE FROM turn_holders WHERE source = ?1 AND turns_end_us <= ?2"));
    prune->bind(1, source).bind(2, static_cast<std::int64_t>(nowUs)).run();
  }
  long long latestUs = 0;
  std::vector<std::int64_t> gone;
  {
    const StatementRun holders(file.cached(
        "SELECT pid, turns_end_us FROM turn_holders WHERE source = ?1 AND turns_end_us > ?2"));
    holders->bind(1, source).bind(2, static_cast<std::int64_t>(afterUs));
    while (holders->step()) {
      const std::int64_t pid = holders->integer(0);
      if (processExists(pid)) {
        latestUs = std::max<long long>(latestUs, holders->integer(1));
      } else {
        gone.push_back(pid);
      }
    }
  }
  // The turns of a process that ended are given back.
  const StatementRun forget(file.cached("DELETE FROM turn_holders WHERE source = ?1 AND pid = ?2"));
  for (const std::int64_t pid : gone) forget->bind(1, source).bind(2, pid).run();
  return latestUs;
}

long long RateLimiter::reserveTurns(const std::string& source, long long spanUs, long long nowUs) {
  Database& file = db();
  Transaction transaction(file);
  // The wait for the lock may have let turns pass, made by processes that have ended since:
  // measured from the caller's older clock, a turn given back would come too soon after them.
  nowUs = std::max(nowUs, microseconds(clock_()));
  // A next turn within a span of now may follow a request just made, by a process still alive
  // or not; one further ahead only as far as the turns live processes hold.
  const long long ceilingUs = std::max(nowUs + spanUs, liveTurnsEnd(source, nowUs, nowUs + spanUs));
  long long first = 0;
  {
    // The next free turn, or now when it has passed.
    const StatementRun reserve(
        file.cached("INSERT INTO request_turns VALUES (?1, ?2 + ?3, ?2)"
                    " ON CONFLICT (source) DO UPDATE SET next_at_us = max(?2, min(?5,"
                    " CASE WHEN reserved_at_us <= ?2 + ?4 THEN next_at_us ELSE ?2 END))"
                    " + ?3, reserved_at_us = ?2 RETURNING next_at_us - ?3"));
    reserve->bind(1, source)
        .bind(2, static_cast<std::int64_t>(nowUs))
        .bind(3, static_cast<std::int64_t>(spanUs))
        .bind(4, static_cast<std::int64_t>(clockSetBackUs))
        .bind(5, static_cast<std::int64_t>(ceilingUs));
    reserve->step();
    first = reserve->integer(0);
  }
  {
    const StatementRun hold(
        file.cached("INSERT INTO turn_holders VALUES (?1, ?2, ?3) ON CONFLICT (source, pid)"
                    " DO UPDATE SET turns_end_us = max(turns_end_us, ?3)"));
    hold->bind(1, source)
        .bind(2, currentProcessId())
        .bind(3, static_cast<std::int64_t>(first + spanUs))
        .run();
  }
  transaction.commit();
  return first;
}

}  // namespace pelsund
