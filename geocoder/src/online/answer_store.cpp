#include "online/answer_store.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include "data_error.h"
#include "sqlite/sqlite.h"

namespace pelsund {
namespace {

// The primary key leads with the source, so it cannot serve a search by address alone; the second
// index does that for `forget`. Both statements do nothing when their object exists, since every
// new connection runs them.
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS answers ("
    " source TEXT NOT NULL, address TEXT NOT NULL, status INTEGER NOT NULL,"
    " accuracy INTEGER NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL,"
    " stored_at INTEGER NOT NULL, PRIMARY KEY (source, address)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS answers_by_address ON answers (address);";

long long seconds(WallClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The answer a row holds, when it is one that could have been stored: the file may have been
// edited or damaged since.
std::optional<Answer> storedAnswer(std::int64_t status, std::int64_t accuracy, double latitude,
                                   double longitude) {
  // A not-found row is accepted whatever its accuracy and position hold, as none of them is used.
  if (status == static_cast<std::int64_t>(Status::unknown)) return answerWithout(Status::unknown);
  // The ranges are written as negated conditions so that a NaN, which fails every comparison, is
  // refused as well.
  if (status != static_cast<std::int64_t>(Status::found) || accuracy < lowestAccuracy ||
      accuracy > highestAccuracy || !(latitude >= -90 && latitude <= 90) ||
      !(longitude >= -180 && longitude <= 180)) {
    return std::nullopt;
  }
  return foundAt(latitude, longitude, static_cast<int>(accuracy));
}

// The first column of a row that `find` reads whose value is of a type no store writes there:
// read as a number, a text or a blob would be 0, a position on the equator.
const char* wronglyTypedColumn(const Statement& row) {
  static constexpr struct {
    const char* name;
    bool real;
  } columns[] = {{"status", false},
                 {"accuracy", false},
                 {"latitude", true},
                 {"longitude", true},
                 {"stored_at", false}};
  for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
    if (columns[i].real ? !row.isReal(i) : !row.isInteger(i)) return columns[i].name;
  }
  return nullptr;
}

}  // namespace

// Readers and the writer are both made here, so whichever connection comes first finds the table
// in place.
std::unique_ptr<Database> AnswerStore::open() {
  std::unique_ptr<Database> db = openAnswerCache(path_);
  db->execute(schema);
  return db;
}

// Opening the first reader here makes an unusable cache fail at construction instead of at the
// first lookup; `path_` is declared before `readers_`, so it is set by then.
AnswerStore::AnswerStore(const std::string& path) : path_(path) { readers_.push_back(open()); }

// Takes no lock: no other thread may still be using the store when it is destroyed.
AnswerStore::~AnswerStore() { writeOrCount(stored_); }

void AnswerStore::writeOrCount(StoredAnswers& batch) {
  // Counted before the write, because `writeStored` empties the batch even when it throws.
  AnswerLosses lost;
  for (const auto& [key, s] : batch)
    ++(s.answer.status == Status::found ? lost.found : lost.notFound);
  try {
    writeStored(batch);
  } catch (const DataError& error) {
    // Lost answers are only asked again; the lookups that gave them are done.
    std::cerr << "pelsund: " << error.what() << "; " << lost.found + lost.notFound
              << " answers were not kept\n";
    const std::lock_guard lock(lossMutex_);
    losses_.found += lost.found;
    losses_.notFound += lost.notFound;
  }
}

void AnswerStore::flush() {
  StoredAnswers batch;
  {
    const std::lock_guard lock(storedMutex_);
    batch.swap(stored_);
  }
  writeOrCount(batch);
}

AnswerLosses AnswerStore::losses() const {
  const std::lock_guard lock(lossMutex_);
  return losses_;
}

// The pool grows to as many connections as there were reads at once. A new one is opened after the
// lock is released, so that a slow open does not hold up threads returning theirs.
std::unique_ptr<Database> AnswerStore::takeReader() {
  {
    const std::lock_guard lock(poolMutex_);
    if (!readers_.empty()) {
      std::unique_ptr<Database> reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  return open();
}

void AnswerStore::giveBack(std::unique_ptr<Database> reader) {
  const std::lock_guard lock(poolMutex_);
  readers_.push_back(std::move(reader));
}

// The caller must hold `writeMutex_`, for the opening as well as for the use of the connection.
Database& AnswerStore::writer() {
  if (!writer_) writer_ = open();
  return *writer_;
}

std::optional<Answer> AnswerStore::find(const std::string& source, const std::string& address,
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
  std::unique_ptr<Database> reader = takeReader();
  std::optional<Answer> answer;
  std::string damage;
  {
    const StatementRun select(
        reader->cached("SELECT status, accuracy, latitude, longitude, stored_at FROM answers"
                       " WHERE source = ?1 AND address = ?2"));
    select->bind(1, source).bind(2, address);
    if (select->step()) {
      const std::int64_t status = select->integer(0);
      if (const char* column = wronglyTypedColumn(*select)) {
        damage = std::string(column) + " of the wrong type";
      } else if (!expired(static_cast<Status>(status), select->integer(4))) {
        answer = storedAnswer(status, select->integer(1), select->real(2), select->real(3));
        if (!answer) {
          char text[96];
          std::snprintf(text, sizeof text, "status %lld, accuracy %lld, position %g %g",
                        static_cast<long long>(status), static_cast<long long>(select->integer(1)),
                        select->real(2), select->real(3));
          damage = text;
        }
      }
    }
  }
  giveBack(std::move(reader));
  if (!damage.empty()) {
    throw DataError("the answer cache " + path_ + " holds a damaged answer of " + source + " (" +
                    damage + "); pelsund cache forget ADDRESS removes it");
  }
  return answer;
}

void AnswerStore::store(const std::string& source, const std::string& address, const Answer& answer,
                        WallClock::time_point now) {
  if (answer.status != Status::found && answer.status != Status::unknown) return;
  StoredAnswers batch;
  {
    const std::lock_guard lock(storedMutex_);
    const auto clock = std::chrono::steady_clock::now();
    // The age of a batch is that of its oldest entry, measured on the steady clock so that a
    // change of the system time cannot stretch or cut it.
    if (stored_.empty()) firstStored_ = clock;
    // A newer answer for the same source and address replaces the pending one, so the batch size
    // counts distinct keys.
    stored_.insert_or_assign(storedKey(source, address),
                             StoredAnswer{source, address, answer, now});
    // Age is looked at only when something is stored: a lone answer stays in memory until the next
    // `store` after a second has passed, or until a flush, `stats`, `forget` or the destructor
    // writes it.
    if (stored_.size() < storeBatch && clock - firstStored_ < std::chrono::seconds(1)) return;
    batch.swap(stored_);
  }
  // Written while the other threads go on finding and storing.
  writeOrCount(batch);
}

// Unlike `flush`, lets a failed write reach the caller as an exception, since `stats` and `forget`
// could not give a true count after it.
void AnswerStore::takeAndWriteStored() {
  StoredAnswers batch;
  {
    const std::lock_guard lock(storedMutex_);
    batch.swap(stored_);
  }
  writeStored(batch);
}

void AnswerStore::writeStored(StoredAnswers& batch) {
  if (batch.empty()) return;
  // The batch is gone either way: a failed write's answers are only asked again.
  const StoredAnswers answers = std::move(batch);
  batch.clear();
  // Declared before the transaction, so it is released after it: when a bind or run throws, the
  // transaction ends while this thread still has the writing connection to itself.
  const std::lock_guard lock(writeMutex_);
  Database& db = writer();
  Transaction transaction(db);
  {
    // The statement's run ends with this scope, before the commit.
    const StatementRun insert(
        db.cached("INSERT OR REPLACE INTO answers VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
    for (const auto& [key, s] : answers) {
      insert->bind(1, s.source)
          .bind(2, s.address)
          .bind(3, static_cast<std::int64_t>(s.answer.status))
          .bind(4, static_cast<std::int64_t>(s.answer.accuracy))
          .bind(5, s.answer.latitude)
          .bind(6, s.answer.longitude)
          .bind(7, static_cast<std::int64_t>(seconds(s.at)));
      insert->run();
    }
  }
  transaction.commit();
}

CacheStats AnswerStore::stats(const CacheExpiry& expiry, WallClock::time_point now) {
  takeAndWriteStored();
  std::unique_ptr<Database> reader = takeReader();
  CacheStats stats;
  {
    // Yields at most two rows, one for each value of `status = 200`; the literal must match the
    // number `writeStored` binds for `Status::found`. The comparison inside sum() is 1 or 0, so
    // the sum is the number of expired rows, by the same "at or before now" test as in `find`.
    const StatementRun select(
        reader->cached("SELECT status = 200, count(*), sum(stored_at + CASE WHEN status = 200"
                       " THEN ?1 ELSE ?2 END <= ?3) FROM answers GROUP BY status = 200"));
    select->bind(1, static_cast<std::int64_t>(expiry.found.count()))
        .bind(2, static_cast<std::int64_t>(expiry.notFound.count()))
        .bind(3, static_cast<std::int64_t>(seconds(now)));
    while (select->step()) {
      (select->integer(0) != 0 ? stats.found : stats.notFound) = select->integer(1);
      stats.expired += select->integer(2);
    }
  }
  giveBack(std::move(reader));
  return stats;
}

void AnswerStore::clear() {
  {
    // Pending answers are dropped unwritten, as the table is about to be emptied anyway.
    const std::lock_guard lock(storedMutex_);
    stored_.clear();
  }
  const std::lock_guard lock(writeMutex_);
  writer().execute("DELETE FROM answers");
}

long long AnswerStore::forget(const std::string& address) {
  takeAndWriteStored();
  const std::lock_guard lock(writeMutex_);
  Database& db = writer();
  {
    const StatementRun remove(db.cached("DELETE FROM answers WHERE address = ?1"));
    remove->bind(1, address).run();
  }
  // Read while the lock is still held, because another write on this connection would replace the
  // count.
  return db.changes();
}

}  // namespace pelsund
