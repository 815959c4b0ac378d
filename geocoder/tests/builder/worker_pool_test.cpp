// The threads kept for a build's batches: each index of a job once, jobs side by side, and a
// part's failure.
#include "builder/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pelsund {
namespace {

TEST(WorkerPool, RunsEachIndexOfEachJobOnce) {
  WorkerPool pool(4);
  // Sizes that end inside a part, on its end, and a job of no parts.
  const std::size_t sizes[] = {10007, 4096, 1, 0};
  std::vector<std::vector<std::atomic<int>>> runs;
  for (const std::size_t size : sizes) runs.emplace_back(size);
  std::vector<std::shared_ptr<WorkerPool::Job>> jobs;
  for (std::size_t j = 0; j < std::size(sizes); ++j) {
    jobs.push_back(pool.run(sizes[j], 1024, [&runs, j](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) ++runs[j][i];
    }));
  }
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    pool.wait(*jobs[j]);
    for (std::size_t i = 0; i < sizes[j]; ++i) ASSERT_EQ(runs[j][i], 1) << sizes[j] << " " << i;
  }
}

TEST(WorkerPool, WaitRethrowsAPartsFailureAndADroppedJobSkipsTheRest) {
  WorkerPool pool(2);
  const auto failing = pool.run(100, 1, [](std::size_t first, std::size_t) {
    if (first == 50) throw std::runtime_error("part 50");
  });
  EXPECT_THROW(pool.wait(*failing), std::runtime_error);

  // A job dropped while its parts run: dropping returns only once no part runs any more, so
  // that what they read may go.
  std::atomic<std::size_t> started{0}, done{0};
  std::atomic<bool> release{false};
  auto slow = pool.run(1000, 1, [&](std::size_t, std::size_t) {
    ++started;
    while (!release) std::this_thread::yield();
    ++done;
  });
  while (started < 2) std::this_thread::yield();
  std::thread releasing([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
  });
  slow.reset();
  EXPECT_EQ(done.load(), started.load());
  releasing.join();
  // The pool still serves jobs after both.
  std::atomic<std::size_t> after{0};
  const auto next = pool.run(10, 1, [&](std::size_t, std::size_t) { ++after; });
  pool.wait(*next);
  EXPECT_EQ(after.load(), 10u);
}

}  // namespace
}  // namespace pelsund
