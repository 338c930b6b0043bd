#include "base/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/parallel.h"

namespace orvessa {
namespace {

// Each task's counter is raised once, whoever runs it.
void expect_each_task_once(size_t count) {
  std::vector<std::atomic<int>> runs(count);
  run_pooled_tasks(count, [&runs](size_t i) { runs[i].fetch_add(1); });
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "task " << i << " of " << count;
}

TEST(TaskPool, RunsEveryTaskOnceAndReturnsWhenAllHaveFinished) {
  for (size_t count : {0, 1, 2, 7, 64, 1000}) expect_each_task_once(count);
  // Many short calls in a row: each waits for the helpers that joined it.
  for (int call = 0; call < 200; ++call) expect_each_task_once(16);
}

TEST(TaskPool, CallsFromTasksAndFromOtherThreadsRunAlone) {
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

TEST(TaskPool, PiecesCoverTheRangeInOrder) {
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
}  // namespace orvessa
