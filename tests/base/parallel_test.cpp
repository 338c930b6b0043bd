#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/system_faults.h"

namespace orvessa {
namespace {

// Counts how often each element of [0, count) is covered by the pieces.
std::vector<int> coverage(size_t count) {
  std::vector<std::atomic<int>> seen(count);
  parallel_ranges(count, 10, 8, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
  });
  return {seen.begin(), seen.end()};
}

TEST(Parallel, EveryElementOnceAlsoWhenTheSystemRefusesThreads) {
  EXPECT_EQ(coverage(10000), std::vector<int>(10000, 1));
  test::RefusedThreads refused;
  EXPECT_EQ(coverage(10000), std::vector<int>(10000, 1)) << "the calling thread takes every piece";
}

}  // namespace
}  // namespace orvessa
