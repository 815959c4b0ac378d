#include "online/answer_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <system_error>
#include <thread>

#include "data_error.h"

namespace pelsund {
namespace {

// Long enough for any number of processes queueing for the lock of a few-row write.
constexpr int busyTimeoutMs = 30000;

constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS answers ("
    " source TEXT NOT NULL, address TEXT NOT NULL, status INTEGER NOT NULL,"
    " accuracy INTEGER NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL,"
    " stored_at INTEGER NOT NULL, PRIMARY KEY (source, address)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS answers_by_address ON answers (address);"
    "CREATE TABLE IF NOT EXISTS request_turns ("
    " source TEXT PRIMARY KEY NOT NULL, next_at_us INTEGER NOT NULL,"
    " reserved_at_us INTEGER NOT NULL) WITHOUT ROWID;";

long long seconds(WallClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

long long microseconds(WallClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// Once the turns of a source have been reserved at a time further ahead of a process's clock
// than this, its clock must have been set back since: those turns no longer hold it up. Less
// is what a wait for the file's lock may put between reading the clock and reserving.
constexpr long long clockSetBackUs = 10'000'000;

// A prepared statement of the cache, in use until it goes out of scope: then it is reset and
// its values cleared for the next use.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* statement, const std::string& path)
      : db_(db), statement_(statement), path_(path) {}
  ~Statement() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, const std::string& text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, long long value) {
    sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& bind(int index, double value) {
    sqlite3_bind_double(statement_, index, value);
    return *this;
  }
  /// True while there is a row to read.
  bool step() {
    const int result = sqlite3_step(statement_);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
      throw DataError("answer cache " + path_ + ": " + sqlite3_errmsg(db_));
    }
    return result == SQLITE_ROW;
  }
  long long integer(int column) { return sqlite3_column_int64(statement_, column); }
  double real(int column) { return sqlite3_column_double(statement_, column); }
  std::string text(int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes != nullptr ? std::string(bytes, sqlite3_column_bytes(statement_, column)) : "";
  }
  /// Makes the statement ready to be run again with new values.
  void reset() { sqlite3_reset(statement_); }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_;
  const std::string& path_;
};

}  // namespace

AnswerCache::Connection::~Connection() {
  for (const auto& [sql, statement] : statements) sqlite3_finalize(statement);
  sqlite3_close(db);
}

void AnswerCache::open(Connection& connection) {
  if (sqlite3_open_v2(path_.c_str(), &connection.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    throw DataError("cannot open the answer cache " + path_ + ": " +
                    (connection.db != nullptr ? sqlite3_errmsg(connection.db) : "out of memory"));
  }
  sqlite3_busy_timeout(connection.db, busyTimeoutMs);
  // Turning a new file to WAL mode fails at once, without waiting, while another process is
  // creating it too: that step waits here instead.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
  while (sqlite3_exec(connection.db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) ==
             SQLITE_BUSY &&
         std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  execute(connection, "PRAGMA journal_mode=WAL");
  execute(connection, "PRAGMA synchronous=NORMAL");
  execute(connection, schema);
}

AnswerCache::AnswerCache(const std::string& path) : path_(path) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  auto reader = std::make_unique<Connection>();
  open(*reader);
  readers_.push_back(std::move(reader));
}

AnswerCache::~AnswerCache() {
  try {
    writeStored(stored_);
  } catch (const DataError& error) {
    // Lost answers are only asked again; the lookups that gave them are done.
    std::cerr << "pelsund: " << error.what() << '\n';
  }
}

std::unique_ptr<AnswerCache::Connection> AnswerCache::takeReader() {
  {
    const std::lock_guard lock(poolMutex_);
    if (!readers_.empty()) {
      std::unique_ptr<Connection> reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  auto reader = std::make_unique<Connection>();
  open(*reader);
  return reader;
}

void AnswerCache::giveBack(std::unique_ptr<Connection> reader) {
  const std::lock_guard lock(poolMutex_);
  readers_.push_back(std::move(reader));
}

AnswerCache::Connection& AnswerCache::writer() {
  if (writer_.db == nullptr) open(writer_);
  return writer_;
}

sqlite3_stmt* AnswerCache::prepared(Connection& connection, const char* sql) {
  sqlite3_stmt*& statement = connection.statements[sql];
  if (statement == nullptr && sqlite3_prepare_v3(connection.db, sql, -1, SQLITE_PREPARE_PERSISTENT,
                                                 &statement, nullptr) != SQLITE_OK) {
    throw DataError("answer cache " + path_ + ": " + sqlite3_errmsg(connection.db));
  }
  return statement;
}

void AnswerCache::execute(Connection& connection, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(connection.db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string reason = message != nullptr ? message : sqlite3_errmsg(connection.db);
    sqlite3_free(message);
    throw DataError("answer cache " + path_ + ": " + reason);
  }
}

std::optional<Answer> AnswerCache::find(const std::string& source, const std::string& address,
                                        const CacheExpiry& expiry, WallClock::time_point now) {
  const auto expired = [&](Status status, long long storedAt) {
    const auto lifetime = status == Status::found ? expiry.found : expiry.notFound;
    return storedAt + lifetime.count() <= seconds(now);
  };
  {
    const std::lock_guard lock(storedMutex_);
    if (const auto stored = stored_.find(storedKey(source, address)); stored != stored_.end()) {
      if (expired(stored->second.answer.status, seconds(stored->second.at))) return std::nullopt;
      return stored->second.answer;
    }
  }
  std::unique_ptr<Connection> reader = takeReader();
  std::optional<Answer> answer;
  {
    Statement select(reader->db,
                     prepared(*reader,
                              "SELECT status, accuracy, latitude, longitude, stored_at FROM answers"
                              " WHERE source = ?1 AND address = ?2"),
                     path_);
    select.bind(1, source).bind(2, address);
    if (select.step()) {
      const auto status = static_cast<Status>(select.integer(0));
      if (!expired(status, select.integer(4))) {
        answer = status == Status::found
                     ? foundAt(select.real(2), select.real(3), static_cast<int>(select.integer(1)))
                     : answerWithout(status);
      }
    }
  }
  giveBack(std::move(reader));
  return answer;
}

void AnswerCache::store(const std::string& source, const std::string& address, const Answer& answer,
                        WallClock::time_point now) {
  if (answer.status != Status::found && answer.status != Status::unknown) return;
  StoredAnswers batch;
  {
    const std::lock_guard lock(storedMutex_);
    const auto clock = std::chrono::steady_clock::now();
    if (stored_.empty()) firstStored_ = clock;
    stored_.insert_or_assign(storedKey(source, address),
                             StoredAnswer{source, address, answer, now});
    if (stored_.size() < storeBatch && clock - firstStored_ < std::chrono::seconds(1)) return;
    batch.swap(stored_);
  }
  // Written while the other threads go on finding and storing.
  writeStored(batch);
}

void AnswerCache::takeAndWriteStored() {
  StoredAnswers batch;
  {
    const std::lock_guard lock(storedMutex_);
    batch.swap(stored_);
  }
  writeStored(batch);
}

void AnswerCache::writeStored(StoredAnswers& batch) {
  if (batch.empty()) return;
  const std::lock_guard lock(writeMutex_);
  Connection& connection = writer();
  execute(connection, "BEGIN IMMEDIATE");
  try {
    Statement insert(
        connection.db,
        prepared(connection, "INSERT OR REPLACE INTO answers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        path_);
    for (const auto& [key, s] : batch) {
      insert.bind(1, s.source)
          .bind(2, s.address)
          .bind(3, static_cast<long long>(s.answer.status))
          .bind(4, static_cast<long long>(s.answer.accuracy))
          .bind(5, s.answer.latitude)
          .bind(6, s.answer.longitude)
          .bind(7, seconds(s.at));
      insert.step();
      insert.reset();
    }
    execute(connection, "COMMIT");
    batch.clear();
  } catch (...) {
    sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    batch.clear();
    throw;
  }
}

WallClock::time_point AnswerCache::reserveRequest(const std::string& source,
                                                  WallClock::duration interval,
                                                  WallClock::time_point now) {
  const std::lock_guard lock(turnsMutex_);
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

long long AnswerCache::reserveTurns(const std::string& source, long long spanUs, long long nowUs) {
  const std::lock_guard lock(writeMutex_);
  Connection& connection = writer();
  // One statement, so one write to the file: the next free turn, or now when it has passed.
  Statement reserve(connection.db,
                    prepared(connection,
                             "INSERT INTO request_turns VALUES (?1, ?2 + ?3, ?2)"
                             " ON CONFLICT (source) DO UPDATE SET next_at_us = max(?2,"
                             " CASE WHEN reserved_at_us <= ?2 + ?4 THEN next_at_us ELSE ?2 END)"
                             " + ?3, reserved_at_us = ?2 RETURNING next_at_us - ?3"),
                    path_);
  reserve.bind(1, source).bind(2, nowUs).bind(3, spanUs).bind(4, clockSetBackUs);
  reserve.step();
  return reserve.integer(0);
}

CacheStats AnswerCache::stats(const CacheExpiry& expiry, WallClock::time_point now) {
  takeAndWriteStored();
  std::unique_ptr<Connection> reader = takeReader();
  Statement select(reader->db,
                   prepared(*reader,
                            "SELECT status = 200, count(*), sum(stored_at + CASE WHEN status = 200"
                            " THEN ?1 ELSE ?2 END <= ?3) FROM answers GROUP BY status = 200"),
                   path_);
  select.bind(1, static_cast<long long>(expiry.found.count()))
      .bind(2, static_cast<long long>(expiry.notFound.count()))
      .bind(3, seconds(now));
  CacheStats stats;
  while (select.step()) {
    (select.integer(0) != 0 ? stats.found : stats.notFound) = select.integer(1);
    stats.expired += select.integer(2);
  }
  return stats;
}

void AnswerCache::clear() {
  {
    const std::lock_guard lock(storedMutex_);
    stored_.clear();
  }
  const std::lock_guard lock(writeMutex_);
  execute(writer(), "DELETE FROM answers");
}

long long AnswerCache::forget(const std::string& address) {
  takeAndWriteStored();
  const std::lock_guard lock(writeMutex_);
  Connection& connection = writer();
  Statement remove(connection.db, prepared(connection, "DELETE FROM answers WHERE address = ?1"),
                   path_);
  remove.bind(1, address);
  remove.step();
  return sqlite3_changes64(connection.db);
}

std::shared_ptr<AnswerCache> sharedAnswerCache(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<AnswerCache>> open;
  const std::lock_guard lock(mutex);
  std::shared_ptr<AnswerCache> cache = open[path].lock();
  if (!cache) {
    cache = std::make_shared<AnswerCache>(path);
    open[path] = cache;
  }
  return cache;
}

}  // namespace pelsund
