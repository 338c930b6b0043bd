#include "render/galaxy_cube.h"

#include <algorithm>
#include <cmath>

namespace orvessa::render {

uint32_t cube_band_rows(uint32_t size, float galaxy_steps, uint32_t rows_done) {
  if (size == 0) return 0;
  // NaN and anything below one step count as one step.
  const double steps = galaxy_steps >= 1.0f ? std::ceil(static_cast<double>(galaxy_steps)) : 1.0;
  const double per_row = static_cast<double>(size) * steps;  // texel-steps of one row
  uint64_t rows = per_row > static_cast<double>(CUBE_BAND_BUDGET)
                      ? 0
                      : CUBE_BAND_BUDGET / static_cast<uint64_t>(per_row);
  rows = std::max<uint64_t>(rows, 1);
  const uint32_t left = size > rows_done ? size - rows_done : 0;
  return static_cast<uint32_t>(std::min<uint64_t>(rows, left));
}

}  // namespace orvessa::render
