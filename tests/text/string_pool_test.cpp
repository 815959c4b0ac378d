/*
 * Checks how a pool accounts for string space and how the texts and buffers charged to it behave.
 * Each test builds its own pool, so used() starts from zero and can be compared with exact byte
 * counts. Failed requests are caught as FatalError, after which the tests confirm that neither the
 * charge nor the text has changed.
 */
#include "text/string_pool.h"

#include <gtest/gtest.h>

#include "failure/fatal_error.h"

namespace tarvek {
namespace {

// An odd length rounds up before two bytes are added: 3 becomes 4, then 6.
TEST(StringPool, ChargesEvenRoundedLengthPlusTwoAndNothingForEmptyTexts) {
  EXPECT_EQ(StringPool::footprint(0), 0u);
  EXPECT_EQ(StringPool::footprint(1), 4u);
  EXPECT_EQ(StringPool::footprint(2), 4u);
  EXPECT_EQ(StringPool::footprint(3), 6u);
  EXPECT_EQ(StringPool::footprint(32767), 32770u);
}

TEST(StringPool, TextsGiveTheirSpaceBackWhenTheyShrinkOrDie) {
  StringPool pool;
  {
    PooledText a(pool, "abc");
    EXPECT_EQ(pool.used(), 6u);
    a.append("de");
    EXPECT_EQ(pool.used(), 8u);
    a.assign("");
    EXPECT_EQ(pool.used(), 0u);
    a.assign("xy");
    // A PoolCharge counts its size as given, so 514 joins the 4 bytes of "xy".
    PoolCharge buffer(pool, 514);
    EXPECT_EQ(pool.used(), 518u);
  }
  EXPECT_EQ(pool.used(), 0u);
}

TEST(StringPool, ARetakeFitsWhenTheNewChargeFitsBesideTheOthers) {
  StringPool pool;
  pool.take(StringPool::capacity - 100);
  pool.take(60);
  // Fits only because the old 60 is released from the sum: capacity - 100 + 100 fills the pool
  // exactly.
  pool.retake(60, 100);
  EXPECT_EQ(pool.used(), StringPool::capacity);
  try {
    pool.retake(100, 101);
    ADD_FAILURE() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), failure::outOfStringSpace);
  }
  EXPECT_EQ(pool.used(), StringPool::capacity);
  pool.retake(100, 0);
  EXPECT_EQ(pool.used(), StringPool::capacity - 100);
}

TEST(StringPool, ATextKeepsItsBytesAsItGrowsAndMayTakeAPartOfItself) {
  StringPool pool;
  PooledText text(pool, "0123456789abcde");
  // The argument views the text's own bytes, so growing must not lose them before they are copied.
  text.append(text.view());
  EXPECT_EQ(text.view(), "0123456789abcde0123456789abcde");
  text.append(std::string(100, 'z'));
  EXPECT_EQ(text.view(), "0123456789abcde0123456789abcde" + std::string(100, 'z'));
  text.assign(text.view().substr(10, 8));
  EXPECT_EQ(text.view(), "abcde012");
  EXPECT_EQ(pool.used(), StringPool::footprint(8));
  text.clear();
  text.append("q");
  EXPECT_EQ(text.view(), "q");
}

TEST(StringPool, ARequestThatDoesNotFitEndsTheRunWithFailure14AndKeepsTheOldText) {
  StringPool pool;
  PooledText big(pool, std::string(30000, 'x'));
  PooledText other(pool, "keep");
  try {
    other.assign(std::string(30000, 'y'));
    FAIL() << "no failure raised";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), failure::outOfStringSpace);
  }
  EXPECT_EQ(other.view(), "keep");
  EXPECT_EQ(pool.used(), StringPool::footprint(30000) + StringPool::footprint(4));
}

}  // namespace
}  // namespace tarvek
