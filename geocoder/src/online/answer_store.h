#pragma once

#include <pthread.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "online/answer_cache.h"
#include "protocol/answer.h"

namespace pelsund {

class Database;

/// What the cache holds.
struct CacheStats {
  long long found = 0;
  long long notFound = 0;
  /// Of those, how many have expired under the expiry asked about.
  long long expired = 0;
};

/// The answers that were stored but never reached the file, because their batch could not be
/// written (a full disk).
struct AnswerLosses {
  long long found = 0;
  long long notFound = 0;
};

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

/// The answers of the online sources in the answer cache, shared by every pelsund process.
/// Several threads may share one store.
class AnswerStore {
 public:
  /// Opens or creates the cache at `path` (see `openAnswerCache`).
  explicit AnswerStore(const std::string& path);
  ~AnswerStore();
  AnswerStore(const AnswerStore&) = delete;
  AnswerStore& operator=(const AnswerStore&) = delete;

  /// The answer stored for `address` (normalised) from `source`, unless it expired by `now`.
  std::optional<Answer> find(const std::string& source, const std::string& address,
                             const CacheExpiry& expiry, WallClock::time_point now);

  /// Stores a found or not-found answer with its time; other statuses (failures) are passed
  /// over, so that they are asked again. This store finds it at once (but for the moment its
  /// batch is being written); it reaches the file with the others stored in the same second
  /// or in a batch of `storeBatch`, at the latest when the store is closed, so that a prefetch
  /// does not pay a write for each answer. A batch that cannot be written is lost as a whole:
  /// one line on standard error says so, and `losses` counts its answers.
  void store(const std::string& source, const std::string& address, const Answer& answer,
             WallClock::time_point now);

  /// Writes the answers stored so far, as `store` writes a batch.
  void flush();

  /// The answers lost so far.
  AnswerLosses losses() const;

  /// How many stored answers are written together at most.
  static constexpr std::size_t storeBatch = 100;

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

  using StoredAnswers = std::unordered_map<std::string, StoredAnswer>;
  static std::string storedKey(const std::string& source, const std::string& address) {
    return source + '\n' + address;
  }

  std::unique_ptr<Database> open();
  /// A reading connection for one call, from the pool or newly opened, and its return.
  std::unique_ptr<Database> takeReader();
  void giveBack(std::unique_ptr<Database> reader);
  /// The connection that writes, opened on the first write: a call that finds its answer
  /// opens only one that reads.
  Database& writer();
  /// Writes `batch` in one transaction and empties it.
  void writeStored(StoredAnswers& batch);
  /// Writes the answers stored so far.
  void takeAndWriteStored();
  /// Writes `batch` as `writeStored` does; a failure is counted and told, not thrown.
  void writeOrCount(StoredAnswers& batch);

  std::string path_;
  // Each lock guards little, so that the threads of a prefetch seldom wait for each other:
  // the answers not yet written, the reading connections (one for each thread reading at
  // once), the writing connection.
  SpinningMutex storedMutex_;
  StoredAnswers stored_;
  std::chrono::steady_clock::time_point firstStored_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<Database>> readers_;
  std::mutex writeMutex_;
  std::unique_ptr<Database> writer_;
  mutable std::mutex lossMutex_;
  AnswerLosses losses_;
};

}  // namespace pelsund
