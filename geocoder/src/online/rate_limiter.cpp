#include "online/rate_limiter.h"

#include <algorithm>

#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS request_turns ("
    " source TEXT PRIMARY KEY NOT NULL, next_at_us INTEGER NOT NULL,"
    " reserved_at_us INTEGER NOT NULL) WITHOUT ROWID;"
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

}  // namespace

RateLimiter::RateLimiter(const std::string& path) : path_(path) {}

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

long long RateLimiter::reserveTurns(const std::string& source, long long spanUs, long long nowUs) {
  // One statement, so one write to the file: the next free turn, or now when it has passed.
  const StatementRun reserve(
      db().cached("INSERT INTO request_turns VALUES (?1, ?2 + ?3, ?2)"
                  " ON CONFLICT (source) DO UPDATE SET next_at_us = max(?2,"
                  " CASE WHEN reserved_at_us <= ?2 + ?4 THEN next_at_us ELSE ?2 END)"
                  " + ?3, reserved_at_us = ?2 RETURNING next_at_us - ?3"));
  reserve->bind(1, source)
      .bind(2, static_cast<std::int64_t>(nowUs))
      .bind(3, static_cast<std::int64_t>(spanUs))
      .bind(4, static_cast<std::int64_t>(clockSetBackUs));
  reserve->step();
  return reserve->integer(0);
}

}  // namespace pelsund
