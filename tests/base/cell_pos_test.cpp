#include "base/cell_pos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace orvessa {
namespace {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t I64_MIN = std::numeric_limits<int64_t>::min();

struct NormaliseCase {
  int64_t cell;
  double offset;
  int64_t want_cell;
  double want_offset;
};

TEST(CellPos, NormalisationMovesWholeCells) {
  const NormaliseCase cases[] = {
      {0, 1e12, 1, 0.0},                      // the upper edge belongs to the next cell
      {0, -1.0, -1, 1e12 - 1.0},              // one metre below goes to the previous cell
      {7, 123.5, 7, 123.5},                   // in range: untouched
      {-3, 5.5e12, 2, 0.5e12},                // several cells at once
      {4, -2.5e12, 1, 0.5e12},                // several cells downward
      {0, -1e-9, 0, 0.0},                     // rounds onto 1e12 after one step; still lands in range
      {I64_MAX - 1, 3e12, I64_MAX, 0.0},      // saturates instead of overflowing
      {I64_MIN + 1, -3e12, I64_MIN, 0.0},
  };
  for (const auto& c : cases) {
    CellPos p;
    p.cell[1] = c.cell;
    p.offset[1] = c.offset;
    normalise_axis(p, 1);
    EXPECT_EQ(p.cell[1], c.want_cell) << "offset " << c.offset;
    EXPECT_EQ(p.offset[1], c.want_offset) << "offset " << c.offset;
    EXPECT_EQ(p.cell[0], 0);  // other axes untouched
  }
}

TEST(CellPos, NormalisationKeepsEveryFiniteOffsetInRange) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> exponent(-12.0, 300.0);
  for (int i = 0; i < 20000; ++i) {
    CellPos p;
    double sign = (i & 1) ? -1.0 : 1.0;
    p.offset[0] = sign * std::pow(10.0, exponent(rng));
    normalise_axis(p, 0);
    ASSERT_GE(p.offset[0], 0.0) << i;
    ASSERT_LT(p.offset[0], 1e12) << i;
  }
}

TEST(CellPos, NonFiniteOffsetsLeaveTheCellSane) {
  CellPos p;
  p.cell[2] = 42;
  p.offset[2] = std::nan("");
  normalise_axis(p, 2);
  EXPECT_EQ(p.cell[2], 42);  // a NaN counts as no cells
  EXPECT_TRUE(std::isnan(p.offset[2]));

  p.cell[2] = 42;
  p.offset[2] = std::numeric_limits<double>::infinity();
  normalise_axis(p, 2);
  EXPECT_EQ(p.cell[2], I64_MAX);
}

TEST(CellPos, LightYearRoundTripOfTheSun) {
  const std::array<double, 3> sun = {0.0, 65.0, 26000.0};
  CellPos p = cell_pos_from_light_years(sun);
  for (int a = 0; a < 3; ++a) {
    EXPECT_GE(p.offset[a], 0.0);
    EXPECT_LT(p.offset[a], 1e12);
  }
  // 26000 ly is 245,979 cells and a remainder.
  EXPECT_EQ(p.cell[2], static_cast<int64_t>(std::floor(26000.0 * LIGHT_YEAR_M / 1e12)));
  auto back = cell_pos_to_light_years(p);
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(back[a], sun[a], 1e-12 * std::max(1.0, sun[a])) << a;
}

TEST(CellPos, NegativeLightYearsPickTheLowerCell) {
  CellPos p = cell_pos_from_light_years({-1e-9, -1.0, -30000.0});
  EXPECT_EQ(p.cell[0], -1);
  EXPECT_EQ(p.cell[1], -9461);  // 9,460.73 cells below zero
  for (int a = 0; a < 3; ++a) {
    EXPECT_GE(p.offset[a], 0.0);
    EXPECT_LT(p.offset[a], 1e12);
  }
}

TEST(CellPos, DeltaOfAPositionWithItselfIsZero) {
  CellPos p = cell_pos_from_light_years({-12345.678, 65.0, 26000.0});
  auto d = position_delta(p, p);
  EXPECT_EQ(d, (std::array<double, 3>{0.0, 0.0, 0.0}));
}

// The exact difference in units of 2^-10 m: offsets below are multiples of
// 2^-10 m, so 128-bit integers hold every difference exactly.
double exact_delta(int64_t cell_a, double off_a, int64_t cell_b, double off_b) {
  __int128 units = static_cast<__int128>(cell_a - cell_b) * 1000000000000 * 1024 +
                   static_cast<__int128>(off_a * 1024.0) - static_cast<__int128>(off_b * 1024.0);
  return static_cast<double>(units) / 1024.0;
}

TEST(CellPos, DeltasAreExactWithinALightYearAndWithinOneUlpBeyond) {
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<int64_t> offset_units(0, 1000000000000LL * 1024 - 1);
  // Near the Sun, 26,000 ly from the centre.
  const int64_t base = 245979;
  for (int i = 0; i < 20000; ++i) {
    const bool near = i % 2 == 0;
    const int64_t spread = near ? 9460 : 100000000;  // within a light-year / up to 10,000 ly
    std::uniform_int_distribution<int64_t> cell(-spread / 2, spread / 2);
    CellPos a, b;
    a.cell[0] = base + cell(rng);
    b.cell[0] = base + cell(rng);
    a.offset[0] = static_cast<double>(offset_units(rng)) / 1024.0;
    b.offset[0] = static_cast<double>(offset_units(rng)) / 1024.0;
    double got = position_delta(a, b)[0];
    double want = exact_delta(a.cell[0], a.offset[0], b.cell[0], b.offset[0]);
    if (near) {
      ASSERT_EQ(got, want) << "cells " << a.cell[0] << " " << b.cell[0];
    } else {
      double ulp = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
      ASSERT_LE(std::fabs(got - want), ulp) << "cells " << a.cell[0] << " " << b.cell[0];
    }
  }
}

TEST(CellPos, SmallStepsAtGalacticDistanceKeepMetrePrecision) {
  // At 26,000 ly one f64 of metres has a spacing of 32 km; the cell form keeps
  // quarter-metre steps exactly.
  const CellPos start = cell_pos_from_light_years({0.0, 65.0, 26000.0});
  CellPos p = start;
  for (int i = 0; i < 10000; ++i) add_metres(p, {0.25, -0.25, 0.25});
  auto d = position_delta(p, start);
  EXPECT_EQ(d[0], 2500.0);
  EXPECT_EQ(d[1], -2500.0);
  EXPECT_EQ(d[2], 2500.0);
}

TEST(CellPos, DeltaOfSaturatedCellsDoesNotOverflow) {
  CellPos a, b;
  a.cell[0] = I64_MAX;
  b.cell[0] = I64_MIN;
  auto d = position_delta(a, b);
  EXPECT_GT(d[0], 1.8e31);
  EXPECT_TRUE(std::isfinite(d[0]));
}

}  // namespace
}  // namespace orvessa
