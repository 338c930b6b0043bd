/*
 * Checks BoundedBest against a full sort: four separately filled parts are merged and must yield
 * the smallest values of them all.
 */
#include "base/bounded_best.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "base/splitmix.h"

namespace orvessa {
namespace {

using Best = BoundedBest<int, std::less<int>>;

TEST(BoundedBest, KeepsTheSmallestInOrderAcrossMerges) {
  uint64_t s = 3;
  for (size_t capacity : {0, 1, 5, 40}) {
    std::vector<int> all;
    Best merged(capacity);
    for (int part = 0; part < 4; ++part) {
      Best best(capacity);
      for (int k = 0; k < 30; ++k) {
        // 120 draws from 100 possible values must repeat some, so duplicates are covered.
        const int v = static_cast<int>(splitmix_next(s) % 100);
        all.push_back(v);
        best.push(v);
      }
      merged.merge(std::move(best));
    }
    std::sort(all.begin(), all.end());
    all.resize(std::min(all.size(), capacity));
    // 4 x 30 pushes are counted even at capacity 0, where nothing is kept.
    EXPECT_EQ(merged.offered(), 120u);
    EXPECT_EQ(std::move(merged).take_sorted(), all) << "capacity " << capacity;
  }
}

}  // namespace
}  // namespace orvessa
