// The answer cache in a real SQLite file: what it keeps, for how long, and the turns of
// requests that it hands out across connections.
#include "online/answer_store.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "data_error.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AnswerStoreTest : public ::testing::Test {
 protected:
  std::string path() const { return (dir_ / "deeper" / "answers.db").string(); }

  testing::ScratchDirectory scratch_{"cache"};
  const fs::path& dir_ = scratch_.path();
  const WallClock::time_point now_ = WallClock::now();
  const CacheExpiry expiry_{};
};

TEST_F(AnswerStoreTest, KeepsFoundAndNotFoundAnswersUntilTheyExpire) {
  AnswerStore cache(path());
  const Answer found = foundAt(52.5, 13.4, 8);
  cache.store("nominatim http://a", "hauptstrasse 1 berlin", found, now_ - 179 * 24h);
  cache.store("nominatim http://a", "old street", found, now_ - 181 * 24h);
  cache.store("nominatim http://a", "nowhere 1", answerWithout(Status::unknown), now_ - 13 * 24h);
  cache.store("nominatim http://a", "nowhere 2", answerWithout(Status::unknown), now_ - 15 * 24h);
  cache.store("nominatim http://a", "broken", answerWithout(Status::failure), now_);

  const struct {
    const char* source;
    const char* address;
    const char* answer;  // "" when the cache has none
  } cases[] = {
      {"nominatim http://a", "hauptstrasse 1 berlin", "200,8,52.500000,13.400000\r\n"},
      {"photon http://a", "hauptstrasse 1 berlin", ""},
      {"nominatim http://a", "old street", ""},
      {"nominatim http://a", "nowhere 1", "602,0,0,0\r\n"},
      {"nominatim http://a", "nowhere 2", ""},
      {"nominatim http://a", "broken", ""},
      {"nominatim http://a", "never asked", ""},
  };
  for (const auto& c : cases) {
    const auto answer = cache.find(c.source, c.address, expiry_, now_);
    EXPECT_EQ(answer ? answerLine(*answer) : "", c.answer) << c.address;
  }
  // The expiry is the reader's to choose.
  EXPECT_TRUE(cache.find("nominatim http://a", "old street", {200 * 24h, 14 * 24h}, now_));

  const CacheStats stats = cache.stats(expiry_, now_);
  EXPECT_EQ(stats.found, 2);
  EXPECT_EQ(stats.notFound, 2);
  EXPECT_EQ(stats.expired, 2);
  EXPECT_EQ(cache.forget("hauptstrasse 1 berlin"), 1);
  cache.clear();
  EXPECT_EQ(cache.stats(expiry_, now_).notFound, 0);
}

TEST_F(AnswerStoreTest, ConnectionsShareAnswers) {
  auto first = std::make_unique<AnswerStore>(path());
  AnswerStore second(path());
  // An answer is found at once by the cache that stored it, and by the others once it has
  // reached the file: at the latest when its cache is closed.
  first->store("s", "a", foundAt(1, 2, 6), now_);
  EXPECT_TRUE(first->find("s", "a", expiry_, now_));
  first = std::make_unique<AnswerStore>(path());
  EXPECT_TRUE(second.find("s", "a", expiry_, now_));
  // Or once a batch is full.
  for (std::size_t i = 0; i < AnswerStore::storeBatch; ++i) {
    first->store("s", "batch " + std::to_string(i), foundAt(1, 2, 6), now_);
  }
  EXPECT_TRUE(second.find("s", "batch 0", expiry_, now_));
}

// A row edited or damaged in the file is a failure of the lookup, never an answer.
TEST_F(AnswerStoreTest, ADamagedRowIsAFailure) {
  const struct {
    int status;
    int accuracy;
    double latitude;
    double longitude;
  } rows[] = {
      {200, 42, 999, -999}, {200, 8, 1e300, 0}, {200, 8, 45, 180.5}, {200, 0, 45, 9},
      {200, 10, 45, 9},     {300, 8, 45, 9},    {500, 0, 0, 0},
  };
  {
    AnswerStore store(path());
    store.store("s", "good", foundAt(45, 9, 8), now_);
  }
  Database db(path(), SQLITE_OPEN_READWRITE);
  for (const auto& row : rows) {
    Statement(db, "INSERT OR REPLACE INTO answers VALUES ('s', 'bad', ?1, ?2, ?3, ?4, ?5)")
        .bind(1, std::int64_t{row.status})
        .bind(2, std::int64_t{row.accuracy})
        .bind(3, row.latitude)
        .bind(4, row.longitude)
        .bind(5, static_cast<std::int64_t>(WallClock::to_time_t(now_)))
        .run();
    AnswerStore store(path());
    EXPECT_THROW(store.find("s", "bad", expiry_, now_), DataError) << row.latitude;
    EXPECT_EQ(answerLine(*store.find("s", "good", expiry_, now_)), "200,8,45.000000,9.000000\r\n");
  }
}

// A value of the wrong type is damage too: a latitude stored as text or as a blob was read as 0,
// and came back as a position on the equator.
TEST_F(AnswerStoreTest, AValueOfTheWrongTypeIsADamagedRow) {
  const char* const rows[] = {
      "200, 8, 'north', 9.52, ?1", "200, 8, x'2a', 9.52, ?1",    "200, 8, 47.1, 'east', ?1",
      "200, 8.5, 47.1, 9.52, ?1",  "'found', 8, 47.1, 9.52, ?1", "200, 8, 47.1, 9.52, 'today'",
      "602, 0, '', 0, ?1",
  };
  { AnswerStore(path()).store("s", "good", foundAt(45, 9, 8), now_); }
  Database db(path(), SQLITE_OPEN_READWRITE);
  for (const char* row : rows) {
    Statement(
        db,
        (std::string("INSERT OR REPLACE INTO answers VALUES ('s', 'bad', ") + row + ")").c_str())
        .bind(1, static_cast<std::int64_t>(WallClock::to_time_t(now_)))
        .run();
    AnswerStore store(path());
    EXPECT_THROW(store.find("s", "bad", expiry_, now_), DataError) << row;
    EXPECT_EQ(answerLine(*store.find("s", "good", expiry_, now_)), "200,8,45.000000,9.000000\r\n");
  }
}

// A batch that cannot be written is lost as a whole, and counted: the file holds the rest.
TEST_F(AnswerStoreTest, CountsTheAnswersOfABatchThatFailed) {
  { AnswerStore(path()).store("s", "created", foundAt(1, 2, 6), now_); }
  Database(path(), SQLITE_OPEN_READWRITE)
      .execute(
          "CREATE TRIGGER full BEFORE INSERT ON answers WHEN NEW.address = 'refused' BEGIN "
          "SELECT RAISE(ABORT, 'database or disk is full'); END");
  AnswerStore store(path());
  store.store("s", "refused", answerWithout(Status::unknown), now_);
  for (std::size_t i = 1; i < AnswerStore::storeBatch; ++i) {
    store.store("s", "lost " + std::to_string(i), foundAt(1, 2, 6), now_);
  }
  store.store("s", "kept", foundAt(1, 2, 6), now_);
  store.flush();
  EXPECT_EQ(store.losses().found, static_cast<long long>(AnswerStore::storeBatch) - 1);
  EXPECT_EQ(store.losses().notFound, 1);
  const CacheStats stats = store.stats(expiry_, now_);
  EXPECT_EQ(stats.found, 2);
  EXPECT_EQ(stats.notFound, 0);
}

TEST_F(AnswerStoreTest, AnUnusableFileIsADataError) {
  fs::create_directories(dir_ / "answers.db");
  EXPECT_THROW(AnswerStore((dir_ / "answers.db").string()), DataError);
  std::ofstream(dir_ / "junk.db") << "not a database, just some text that is long enough";
  EXPECT_THROW(AnswerStore((dir_ / "junk.db").string()), DataError);
}

}  // namespace
}  // namespace pelsund
