#include "builder/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <vector>

namespace pelsund {

// Each of a job's runners takes the next part not yet taken until none is left, so that the
// parts spread over the threads however long each takes.
class WorkerPool::Job {
 public:
  Job(std::size_t size, std::size_t grain, std::function<void(std::size_t, std::size_t)> work)
      : size(size), grain(std::max<std::size_t>(1, grain)), work(std::move(work)) {
    parts = (size + this->grain - 1) / this->grain;
  }
  // The runners refer to the job, which so outlives them.
  ~Job() {
    skipping = true;
    waitForRunners();
  }

  void runParts() {
    while (!skipping) {
      const std::size_t part = next++;
      if (part >= parts) return;
      try {
        const std::size_t first = part * grain;
        work(first, std::min(size, first + grain));
      } catch (...) {
        const std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        skipping = true;
      }
    }
  }

  void waitForRunners() noexcept {
    for (std::future<void>& runner : runners) runner.wait();
  }

  std::size_t size;
  std::size_t grain;
  std::function<void(std::size_t, std::size_t)> work;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> skipping{false};
  std::vector<std::future<void>> runners;
  std::mutex errorMutex;
  std::exception_ptr error;  // the first a part threw
};

// A queue as long as two jobs' runners on every thread, so that handing a job over does not
// wait for the one before.
WorkerPool::WorkerPool(std::size_t threads)
    : threads_(static_cast<int>(std::max<std::size_t>(1, threads)),
               2 * std::max<std::size_t>(1, threads)) {}

WorkerPool::~WorkerPool() = default;

std::shared_ptr<WorkerPool::Job> WorkerPool::run(
    std::size_t size, std::size_t grain, std::function<void(std::size_t, std::size_t)> work) {
  auto job = std::make_shared<Job>(size, grain, std::move(work));
  const std::size_t runners = std::min(job->parts, this->size());
  for (std::size_t r = 0; r < runners; ++r) {
    // Not a shared pointer: the task lives in its future's state, which the job holds.
    job->runners.push_back(threads_.submit([runner = job.get()] { runner->runParts(); }));
  }
  return job;
}

void WorkerPool::wait(Job& job) {
  job.waitForRunners();
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace pelsund
