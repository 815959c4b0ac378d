#include "builder/worker_pool.h"

#include <algorithm>

namespace pelsund {

class WorkerPool::Job {
 public:
  Job(std::size_t size, std::size_t grain, std::function<void(std::size_t, std::size_t)> work)
      : size(size), grain(std::max<std::size_t>(1, grain)), work(std::move(work)) {
    parts = (size + this->grain - 1) / this->grain;
  }
  std::size_t size;
  std::size_t grain;
  std::function<void(std::size_t, std::size_t)> work;
  std::size_t parts = 0;
  // Guarded by the pool's mutex.
  std::size_t taken = 0;
  std::size_t finished = 0;
  bool skipping = false;
  std::exception_ptr error;
};

WorkerPool::WorkerPool(std::size_t threads) {
  threads_.reserve(std::max<std::size_t>(1, threads));
  for (std::size_t t = 0; t < std::max<std::size_t>(1, threads); ++t) {
    threads_.emplace_back([this] { serve(); });
  }
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<WorkerPool::Job> WorkerPool::run(
    std::size_t size, std::size_t grain, std::function<void(std::size_t, std::size_t)> work) {
  auto job = std::make_shared<Job>(size, grain, std::move(work));
  if (job->parts == 0) return job;
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back(job);
  }
  work_.notify_all();
  return job;
}

void WorkerPool::serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    work_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    const std::shared_ptr<Job> job = jobs_.front();
    const std::size_t part = job->taken++;
    if (job->taken == job->parts) jobs_.pop_front();
    if (!job->skipping) {
      lock.unlock();
      std::exception_ptr error;
      try {
        const std::size_t first = part * job->grain;
        job->work(first, std::min(job->size, first + job->grain));
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      if (error && !job->error) {
        job->error = error;
        job->skipping = true;
      }
    }
    if (++job->finished == job->parts) done_.notify_all();
  }
}

void WorkerPool::waitUntilDone(std::unique_lock<std::mutex>& lock, Job& job) {
  done_.wait(lock, [&job] { return job.finished == job.parts; });
}

void WorkerPool::wait(Job& job) {
  std::unique_lock lock(mutex_);
  waitUntilDone(lock, job);
  if (job.error) std::rethrow_exception(job.error);
}

void WorkerPool::cancel(Job& job) noexcept {
  std::unique_lock lock(mutex_);
  job.skipping = true;
  waitUntilDone(lock, job);
}

}  // namespace pelsund
