#include "base/splitmix.h"

#include <gtest/gtest.h>

namespace orvessa {
namespace {

// Reference outputs of SplitMix64 seeded with 0 (Vigna's published generator).
TEST(SplitMix64, MatchesTheReferenceSequence) {
  uint64_t state = 0;
  EXPECT_EQ(splitmix_next(state), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(splitmix_next(state), 0x6e789e6aa1b965f4ULL);
  EXPECT_EQ(splitmix_next(state), 0x06c45d188009454fULL);
  EXPECT_EQ(state, 3 * SPLITMIX_GAMMA);
}

TEST(SplitMix64, UnitDrawsStayInHalfOpenRange) {
  uint64_t state = 12345;
  for (int i = 0; i < 10000; ++i) {
    double u = splitmix_unit(state);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  // The largest possible draw is 1 - 2^-53, never 1.
  EXPECT_LT(static_cast<double>(~0ULL >> 11) * 0x1.0p-53, 1.0);
}

TEST(SplitMix64, ObjectStateAndMixFollowTheirDefinitions) {
  EXPECT_EQ(splitmix_mix(0), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(splitmix_object_state(0x5bd1e995ULL), splitmix_mix(0));
}

}  // namespace
}  // namespace orvessa
