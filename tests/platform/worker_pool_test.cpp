/*
 * Checks that a pool runs each task exactly once, both with its threads started and when the
 * system refuses them all. Both tests go through one helper, whose atomic counters are written by
 * the tasks and read after run returns.
 */
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "settings/warning_capture.h"
#include "support/system_faults.h"

namespace orvessa::platform {
namespace {

// Runs `count` tasks and checks that each ran once, on a worker number of
// the pool, with no two threads sharing a number at the same time.
void expect_each_task_once(WorkerPool& pool, size_t count) {
  std::vector<std::atomic<int>> runs(count);
  std::vector<std::atomic<int>> inside(pool.threads());
  std::atomic<bool> shared_number{false};
  pool.run(count, [&](unsigned worker, size_t task) {
    // A failed assertion leaves only this lambda; the task then goes uncounted and the loop below
    // reports it.
    ASSERT_LT(worker, pool.threads());
    if (inside[worker].fetch_add(1) != 0) shared_number = true;
    runs[task].fetch_add(1);
    inside[worker].fetch_sub(1);
  });
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i;
  EXPECT_FALSE(shared_number);
}

TEST(WorkerPool, RunsEveryTaskOnceAndIsReusedForEveryComputation) {
  WorkerPool pool("test-pool", 3);
  // The calling thread works too, so 3 started threads give 4 worker numbers.
  ASSERT_EQ(pool.threads(), 4u);
  for (size_t count : {0u, 1u, 2u, 1000u, 7u, 50000u}) expect_each_task_once(pool, count);
}

TEST(WorkerPool, ThreadsTheSystemRefusesAreLeftOutAndTheCallerWorksAlone) {
  test::WarningCapture warnings;
  // Optional, so that the pool is built while threads are refused but outlives that block.
  std::optional<WorkerPool> pool;
  {
    test::RefusedThreads refused;
    pool.emplace("test-pool", 3);
  }
  EXPECT_EQ(pool->threads(), 1u);
  EXPECT_EQ(test::WarningCapture::lines(),
            (std::vector<std::string>{
                "orvessa::platform: test-pool: 0 of 3 worker threads started (Resource temporarily unavailable)"}));
  expect_each_task_once(*pool, 100);
}

}  // namespace
}  // namespace orvessa::platform
