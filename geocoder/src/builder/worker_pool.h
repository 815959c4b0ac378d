#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pelsund {

/// Threads kept for as long as the pool, which run the parts of the jobs given to them, the
/// jobs in the order given: a build hands them a batch of objects at a time, and starting
/// threads for each batch would cost as much as a small batch's work.
class WorkerPool {
 public:
  /// Starts `threads` threads, at least one.
  explicit WorkerPool(std::size_t threads);
  /// Ends the threads once the jobs given are done.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// A job given to the pool: `work(first, last)` over parts of a range of indexes.
  class Job;

  /// Runs `work(first, last)` on the pool's threads over `[0, size)`, in parts of at least
  /// `grain` indexes each, while the caller goes on. `work` must stay valid until `wait`
  /// returns or the job is dropped.
  std::shared_ptr<Job> run(std::size_t size, std::size_t grain,
                           std::function<void(std::size_t, std::size_t)> work);

  /// Returns once every part of `job` is done; rethrows the first exception a part threw.
  void wait(Job& job);
  /// As `wait`, but the parts not started yet are skipped and nothing is thrown: for a job
  /// whose result is no longer wanted.
  void cancel(Job& job) noexcept;

  /// How many threads the pool has.
  std::size_t size() const { return threads_.size(); }

 private:
  void serve();
  void waitUntilDone(std::unique_lock<std::mutex>& lock, Job& job);

  std::mutex mutex_;
  std::condition_variable work_;           // a job came, or the pool ends
  std::condition_variable done_;           // a job's last part ended
  std::deque<std::shared_ptr<Job>> jobs_;  // with parts not yet taken
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pelsund
