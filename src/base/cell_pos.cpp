#include "base/cell_pos.h"

#include <cmath>
#include <limits>

namespace orvessa {

namespace {

constexpr int64_t CELL_MAX = std::numeric_limits<int64_t>::max();
constexpr int64_t CELL_MIN = std::numeric_limits<int64_t>::min();

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? CELL_MAX : CELL_MIN;
  return r;
}

// A whole number of cells (a floored f64) as a cell index: saturating at the
// 64-bit limits, a NaN counting as 0.
int64_t cell_index_from_double(double k) {
  if (std::isnan(k)) return 0;
  // 2^63 is exactly representable; anything at or above it saturates.
  if (k >= 9223372036854775808.0) return CELL_MAX;
  if (k < -9223372036854775808.0) return CELL_MIN;
  return static_cast<int64_t>(k);
}

}  // namespace

void normalise_axis(CellPos& p, int axis) {
  double& offset = p.offset[axis];
  int64_t& cell = p.cell[axis];
  // One step puts a finite offset in range except where offset - k x 1e12
  // rounds onto a boundary (a tiny negative offset gives exactly 1e12) or, for
  // huge offsets, rounds past it; the further steps move that remainder too
  // (each shrinks it by about 2^-52, so 40 cover the whole f64 range).
  for (int step = 0; step < 40 && !(offset >= 0.0 && offset < CELL_SIZE_M); ++step) {
    double k = std::floor(offset / CELL_SIZE_M);
    if (!std::isfinite(k)) {
      cell = saturating_add(cell, cell_index_from_double(k));
      offset -= k * CELL_SIZE_M;
      return;
    }
    if (k == 0.0) k = offset < 0.0 ? -1.0 : 1.0;
    cell = saturating_add(cell, cell_index_from_double(k));
    offset -= k * CELL_SIZE_M;
  }
}

void normalise(CellPos& p) {
  for (int axis = 0; axis < 3; ++axis) normalise_axis(p, axis);
}

void add_metres(CellPos& p, const std::array<double, 3>& metres) {
  for (int axis = 0; axis < 3; ++axis) {
    p.offset[axis] += metres[axis];
    normalise_axis(p, axis);
  }
}

std::array<double, 3> cell_pos_to_light_years(const CellPos& p) {
  std::array<double, 3> ly{};
  for (int axis = 0; axis < 3; ++axis)
    ly[axis] = (static_cast<double>(p.cell[axis]) * CELL_SIZE_M + p.offset[axis]) / LIGHT_YEAR_M;
  return ly;
}

CellPos cell_pos_from_light_years(const std::array<double, 3>& ly) {
  // m = ly x one light-year; the cell is floor(m / 1e12) and the offset the
  // rest, which is what normalising an offset of m from cell 0 computes.
  CellPos p;
  for (int axis = 0; axis < 3; ++axis) {
    p.offset[axis] = ly[axis] * LIGHT_YEAR_M;
    normalise_axis(p, axis);
  }
  return p;
}

std::array<double, 3> position_delta(const CellPos& a, const CellPos& b) {
  std::array<double, 3> d{};
  for (int axis = 0; axis < 3; ++axis) {
    int64_t cells = 0;
    double cell_m = 0.0;
    // Saturated cells can be more than 2^63 apart; then the difference is
    // taken in f64 rather than overflowing.
    if (__builtin_sub_overflow(a.cell[axis], b.cell[axis], &cells))
      cell_m = (static_cast<double>(a.cell[axis]) - static_cast<double>(b.cell[axis])) * CELL_SIZE_M;
    else
      cell_m = static_cast<double>(cells) * CELL_SIZE_M;
    d[axis] = (a.offset[axis] - b.offset[axis]) + cell_m;
  }
  return d;
}

}  // namespace orvessa
