// The turns of requests that the answer cache's file hands out across connections.
#include "online/rate_limiter.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <memory>

namespace pelsund {
namespace {

using namespace std::chrono_literals;

TEST(RateLimiterTest, ConnectionsTakeTurnsAtTheRate) {
  testing::ScratchDirectory scratch{"turns"};
  const std::string path = (scratch.path() / "deeper" / "answers.db").string();
  // Whole microseconds, as the turns are stored.
  const WallClock::time_point now =
      std::chrono::time_point_cast<std::chrono::microseconds>(WallClock::now());
  auto first = std::make_unique<RateLimiter>(path);
  RateLimiter second(path);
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

}  // namespace
}  // namespace pelsund
