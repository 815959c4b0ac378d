#pragma once

#include <osmium/thread/pool.hpp>

#include <cstddef>
#include <functional>
#include <memory>

namespace pelsund {

/// Threads kept for as long as the pool, which run the parts of the jobs given to them, the
/// jobs in the order given: a build hands them a batch of objects at a time, and starting
/// threads for each batch would cost as much as a small batch's work. The threads are
/// libosmium's, as the reading's are.
class WorkerPool {
 public:
  /// Starts `threads` threads, at least one and at most libosmium's 32.
  explicit WorkerPool(std::size_t threads);
  /// Ends the threads once the jobs given are done.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// A job given to the pool: `work(first, last)` over parts of a range of indexes.
  class Job;

  /// Runs `work(first, last)` on the pool's threads over `[0, size)`, in parts of at least
  /// `grain` indexes each, while the caller goes on. `work` must stay valid until `wait`
  /// returns or the job is dropped; dropping it skips the parts not started yet and waits for
  /// those running.
  std::shared_ptr<Job> run(std::size_t size, std::size_t grain,
                           std::function<void(std::size_t, std::size_t)> work);

  /// Returns once every part of `job` is done; rethrows the first exception a part threw.
  void wait(Job& job);

  /// How many threads the pool has.
  std::size_t size() const { return static_cast<std::size_t>(threads_.num_threads()); }

 private:
  osmium::thread::Pool threads_;
};

}  // namespace pelsund
