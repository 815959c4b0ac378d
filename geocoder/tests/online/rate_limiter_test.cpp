// The turns of requests that the answer cache's file hands out across connections.
#include "online/rate_limiter.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

using namespace std::chrono_literals;

// A clock that the lock is never taken later than the caller's `now` by: the turns follow the
// times the test gives.
WallClock::time_point lockTakenAtOnce() { return {}; }

TEST(RateLimiterTest, ConnectionsTakeTurnsAtTheRate) {
  testing::ScratchDirectory scratch{"turns"};
  const std::string path = (scratch.path() / "deeper" / "answers.db").string();
  // Whole microseconds, as the turns are stored.
  const WallClock::time_point now =
      std::chrono::time_point_cast<std::chrono::microseconds>(WallClock::now());
  auto first = std::make_unique<RateLimiter>(path, lockTakenAtOnce);
  RateLimiter second(path, lockTakenAtOnce);
  // Turns are handed out a second apart, whichever connection asks.
  EXPECT_EQ(first->reserveRequest("s", 1s, now), now);
  EXPECT_EQ(second.reserveRequest("s", 1s, now), now + 1s);
  EXPECT_EQ(first->reserveRequest("s", 1s, now + 100ms), now + 2s);
  EXPECT_EQ(second.reserveRequest("other", 1s, now), now);
  // Short turns are reserved a block at a time: the other cache's turns follow the block.
  EXPECT_EQ(first->reserveRequest("fast", 1ms, now), now);
  EXPECT_EQ(first->reserveRequest("fast", 1ms, now), now + 1ms);
  EXPECT_EQ(second.reserveRequest("fast", 1ms, now), now + 10ms);
  // A turn of the block that has passed unused is dropped.
  EXPECT_EQ(first->reserveRequest("fast", 1ms, now + 5500us), now + 6ms);
  // Once the reserved turns have passed, the next request may go at once.
  EXPECT_EQ(first->reserveRequest("s", 1s, now + 10s), now + 10s);
  // A turn reserved a moment ahead of this clock, by a process that read its clock after this
  // one and took the lock before it, holds; turns reserved at a time that a clock set back
  // makes the future do not.
  EXPECT_EQ(first->reserveRequest("t", 1s, now + 2s), now + 2s);
  EXPECT_EQ(second.reserveRequest("t", 1s, now), now + 3s);
  EXPECT_EQ(second.reserveRequest("s", 1s, now - 1h), now - 1h);
}

// A process of its own that lives until it is killed.
class OtherProcess {
 public:
  OtherProcess() : pid_(fork()) {
    if (pid_ == 0) {
      for (;;) pause();
    }
  }
  ~OtherProcess() { end(); }
  void end() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Turns reserved far ahead hold up a call only while a living process holds them: the turns of
// one that was killed are given back, and a next turn that no process explains (a day ahead)
// is brought back to within one interval of now. A long wait is told once.
TEST(RateLimiterTest, OnlyTheTurnsOfLivingProcessesHoldACallUp) {
  testing::ScratchDirectory scratch{"turns"};
  const std::string path = (scratch.path() / "answers.db").string();
  const WallClock::time_point now =
      std::chrono::time_point_cast<std::chrono::microseconds>(WallClock::now());
  const auto us = [](WallClock::time_point t) {
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
  };
  RateLimiter limiter(path, lockTakenAtOnce);
  ASSERT_EQ(limiter.reserveRequest("made", 1s, now), now);
  OtherProcess prefetch;
  {
    // Another process's 64 workers took their turns at a rate of one a second, and a row was
    // edited to lie a day ahead.
    Database db(path, SQLITE_OPEN_READWRITE);
    Statement(db, "INSERT INTO request_turns VALUES ('held', ?1, ?2), ('far', ?3, ?2)")
        .bind(1, us(now + 64s))
        .bind(2, us(now))
        .bind(3, us(now + 24h))
        .run();
    Statement(db, "INSERT INTO turn_holders VALUES ('held', ?1, ?2)")
        .bind(1, std::int64_t{prefetch.pid()})
        .bind(2, us(now + 64s))
        .run();
  }
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(limiter.reserveRequest("held", 1s, now), now + 64s);
  EXPECT_EQ(limiter.reserveRequest("held", 1s, now), now + 65s);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "pelsund: held: waiting 64 s for a turn under its rate limit, behind the requests "
            "that other calls have reserved (said once)\n");
  // Brought back to a turn that a request just made would leave.
  EXPECT_EQ(limiter.reserveRequest("far", 1s, now), now + 1s);

  prefetch.end();
  RateLimiter next(path, lockTakenAtOnce);
  EXPECT_EQ(next.reserveRequest("held", 1s, now + 1s), now + 66s);  // this process's own turns
  // Once this process has ended too, a turn just made still spaces the next one.
  {
    Database db(path, SQLITE_OPEN_READWRITE);
    db.execute("UPDATE turn_holders SET pid = 0");
  }
  EXPECT_EQ(next.reserveRequest("held", 1s, now + 2s), now + 3s);
  EXPECT_EQ(next.reserveRequest("made", 1s, now + 500ms), now + 1s);
}

// A process that waited for the file's lock while the last turn came, was taken and its process
// ended: the next turn follows it, not the clock read before the wait.
TEST(RateLimiterTest, ATurnTakenWhileTheLockWasAwaitedStillSpacesTheNext) {
  testing::ScratchDirectory scratch{"turns"};
  const std::string path = (scratch.path() / "answers.db").string();
  static const WallClock::time_point now =
      std::chrono::time_point_cast<std::chrono::microseconds>(WallClock::now());
  const auto us = [](WallClock::time_point t) {
    return static_cast<std::int64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
  };
  {
    // Turns to now + 800 ms reserved at now by a process that has ended since.
    RateLimiter setUp(path, lockTakenAtOnce);
    ASSERT_EQ(setUp.reserveRequest("s", 200ms, now), now);
    Database db(path, SQLITE_OPEN_READWRITE);
    Statement(db, "UPDATE request_turns SET next_at_us = ?1").bind(1, us(now + 1s)).run();
    Statement(db, "UPDATE turn_holders SET pid = 0, turns_end_us = ?1").bind(1, us(now + 1s)).run();
  }
  RateLimiter late(path, [] { return now + 850ms; });
  EXPECT_EQ(late.reserveRequest("s", 200ms, now + 100ms), now + 1s);
}

}  // namespace
}  // namespace pelsund
