#pragma once

#include <pthread.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocol/answer.h"

struct sqlite3;
struct sqlite3_stmt;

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

/// A mutex that spins a little before it sleeps: the threads of a prefetch hold the cache for
/// a few microseconds at a time, less than waking a sleeping thread takes.
class SpinningMutex {
 public:
  SpinningMutex() {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
    pthread_mutex_init(&mutex_, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~SpinningMutex() { pthread_mutex_destroy(&mutex_); }
  SpinningMutex(const SpinningMutex&) = delete;
  SpinningMutex& operator=(const SpinningMutex&) = delete;
  void lock() { pthread_mutex_lock(&mutex_); }
  void unlock() { pthread_mutex_unlock(&mutex_); }

 private:
  pthread_mutex_t mutex_;
};

/// The answers of the online sources and the time of each source's next request, in one
/// SQLite file shared by every pelsund process (WAL mode, waiting on a busy lock rather than
/// failing). Several threads may share one cache object.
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
  /// over, so that they are asked again. This cache finds it at once (but for the moment its
  /// batch is being written); it reaches the file with the others stored in the same second
  /// or in a batch of `storeBatch`, at the latest when the cache is closed, so that a prefetch
  /// does not pay a write for each answer.
  void store(const std::string& source, const std::string& address, const Answer& answer,
             WallClock::time_point now);

  /// Reserves the next request to `source` at the earliest `interval` after the one reserved
  /// before it, by any process, and returns the time it may be made (`now` or later). Turns
  /// are reserved in the file a block at a time, as many as fit in `turnBlockSpan` (at least
  /// one): a fast server is not held up by a write for each request, and a turn of the block
  /// that has passed unused is dropped, never made up for.
  WallClock::time_point reserveRequest(const std::string& source, WallClock::duration interval,
                                       WallClock::time_point now);

  /// How many stored answers are written together at most.
  static constexpr std::size_t storeBatch = 100;
  /// How far ahead one reservation in the file reaches at most.
  static constexpr std::chrono::milliseconds turnBlockSpan{10};

  /// How many answers there are, and how many of them have expired under `expiry` by `now`.
  CacheStats stats(const CacheExpiry& expiry, WallClock::time_point now);
  /// Removes every answer.
  void clear();
  /// Removes the answers for `address` (normalised) from every source; returns how many.
  long long forget(const std::string& address);

 private:
  struct StoredAnswer {
    std::string source;
    std::string address;
    Answer answer;
    WallClock::time_point at;
  };
  /// Turns of one source reserved in the file and not handed out yet.
  struct TurnBlock {
    long long nextUs = 0;
    long long intervalUs = 0;
    long long left = 0;
  };
  /// A connection to the file, with its statements prepared on their first use.
  struct Connection {
    ~Connection();
    sqlite3* db = nullptr;
    std::map<const char*, sqlite3_stmt*> statements;
  };

  using StoredAnswers = std::unordered_map<std::string, StoredAnswer>;
  static std::string storedKey(const std::string& source, const std::string& address) {
    return source + '\n' + address;
  }

  void open(Connection& connection);
  /// A reading connection for one call, from the pool or newly opened, and its return.
  std::unique_ptr<Connection> takeReader();
  void giveBack(std::unique_ptr<Connection> reader);
  /// The connection that writes, opened on the first write: a call that finds its answer
  /// opens only one that reads.
  Connection& writer();
  void execute(Connection& connection, const char* sql);
  /// The statement of `sql` (a string literal) on `connection`.
  sqlite3_stmt* prepared(Connection& connection, const char* sql);
  /// Writes `batch` in one transaction and empties it.
  void writeStored(StoredAnswers& batch);
  /// Writes the answers stored so far.
  void takeAndWriteStored();
  /// Reserves `spanUs` of turns of `source` in the file; returns the first one.
  long long reserveTurns(const std::string& source, long long spanUs, long long nowUs);

  std::string path_;
  // Each lock guards little, so that the threads of a prefetch seldom wait for each other:
  // the answers not yet written, the reading connections (one for each thread reading at
  // once), the writing connection, the reserved turns.
  SpinningMutex storedMutex_;
  StoredAnswers stored_;
  std::chrono::steady_clock::time_point firstStored_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Connection>> readers_;
  std::mutex writeMutex_;
  Connection writer_;
  std::mutex turnsMutex_;
  std::map<std::string, TurnBlock> turns_;
};

/// The cache at `path`, opened once for all the sources and threads of this process that use
/// it at the same time.
std::shared_ptr<AnswerCache> sharedAnswerCache(const std::string& path);

}  // namespace pelsund
