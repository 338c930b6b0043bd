#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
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
  ASSERT_EQ(pool.threads(), 4u);
  for (size_t count : {0u, 1u, 2u, 1000u, 7u, 50000u}) expect_each_task_once(pool, count);
}

TEST(WorkerPool, ThreadsTheSystemRefusesAreLeftOutAndTheCallerWorksAlone) {
  test::WarningCapture warnings;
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

// The process-wide pool: each task's counter is raised once, whoever runs it.
void expect_each_pooled_task_once(size_t count) {
  std::vector<std::atomic<int>> runs(count);
  run_pooled_tasks(count, [&runs](size_t i) { runs[i].fetch_add(1); });
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i << " of " << count;
}

TEST(PooledTasks, RunEveryTaskOnceAndReturnWhenAllHaveFinished) {
  for (size_t count : {0, 1, 2, 7, 64, 1000}) expect_each_pooled_task_once(count);
  // Many short calls in a row: each waits for the workers that joined it.
  for (int call = 0; call < 200; ++call) expect_each_pooled_task_once(16);
}

TEST(PooledTasks, CallsFromTasksAndFromOtherThreadsRunAlone) {
  // A task that starts its own tasks, while another thread does the same.
  auto nested = [] {
    for (int call = 0; call < 20; ++call) {
      std::atomic<int> inner{0};
      run_pooled_tasks(8, [&inner](size_t) { run_pooled_tasks(4, [&inner](size_t) { inner.fetch_add(1); }); });
      ASSERT_EQ(inner.load(), 32);
    }
  };
  std::thread other(nested);
  nested();
  other.join();
}

// The process-wide pool starts its workers on its first call; when the
// system refuses them, that call and every later one work on the calling
// thread (in a process of its own, where the pool is not yet made).
TEST(PooledTasksDeathTest, WorkWithoutTheThreadsTheSystemRefuses) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          test::RefusedThreads refused;
          expect_each_pooled_task_once(1000);
        }
        expect_each_pooled_task_once(1000);
        std::_Exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

TEST(PooledTasks, PiecesCoverTheRangeInOrder) {
  for (size_t count : {0, 5, 1000, 100000}) {
    std::vector<std::pair<size_t, size_t>> pieces = parallel_pieces(
        count, 100, [] { return std::pair<size_t, size_t>{}; },
        [](std::pair<size_t, size_t>& piece, size_t begin, size_t end) {
          piece = {begin, end};
        });
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().first, 0u);
    EXPECT_EQ(pieces.back().second, count);
    for (size_t k = 1; k < pieces.size(); ++k) EXPECT_EQ(pieces[k].first, pieces[k - 1].second);
    EXPECT_LE(pieces.size(), std::max<size_t>(1, count / 100));
  }
}

}  // namespace
}  // namespace orvessa::platform
