#include "render/galaxy_sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace orvessa::render {
namespace {

std::array<uint8_t, 4> pixel(const GalaxySprite& s, uint32_t row, uint32_t column) {
  const uint8_t* p = s.data() + (size_t{row} * GALAXY_SPRITE_SIZE + column) * 4;
  return {p[0], p[1], p[2], p[3]};
}

using Px = std::array<uint8_t, 4>;

TEST(GalaxySprite, CoreRimAndCornersHaveTheirValues) {
  const GalaxySprite s = make_galaxy_sprite();
  ASSERT_EQ(s.size(), 16384u);
  // The centre saturates (v = 1): red 242.75 and green 229.6 truncate, blue is exactly 255.
  for (uint32_t row : {31u, 32u})
    for (uint32_t column : {31u, 32u}) EXPECT_EQ(pixel(s, row, column), (Px{242, 229, 255, 255})) << row << "," << column;
  // The alpha falls to 0 over the outermost twelfth of the radius.
  EXPECT_EQ(pixel(s, 31, 63), (Px{45, 46, 62, 47}));
  // Outside the inscribed circle everything is transparent black.
  for (uint32_t row : {0u, 63u})
    for (uint32_t column : {0u, 63u}) EXPECT_EQ(pixel(s, row, column), (Px{0, 0, 0, 0}));
}

TEST(GalaxySprite, TransparentExactlyOutsideTheCircleAndOpaqueWellInside) {
  const GalaxySprite s = make_galaxy_sprite();
  for (uint32_t i = 0; i < GALAXY_SPRITE_SIZE; ++i) {
    for (uint32_t j = 0; j < GALAXY_SPRITE_SIZE; ++j) {
      const float y = (static_cast<float>(i) + 0.5f) / 64.0f * 2.0f - 1.0f;
      const float x = (static_cast<float>(j) + 0.5f) / 64.0f * 2.0f - 1.0f;
      const float r = std::sqrt(x * x + y * y);
      const Px p = pixel(s, i, j);
      if (r > 1.0f) {
        EXPECT_EQ(p, (Px{0, 0, 0, 0})) << i << "," << j;
      } else if (r < 11.0f / 12.0f - 1e-3f) {
        EXPECT_EQ(p[3], 255) << i << "," << j;
        // Never darker than the floor of each channel (10, 14, 28).
        EXPECT_GE(p[0], 10);
        EXPECT_GE(p[1], 14);
        EXPECT_GE(p[2], 28);
      }
    }
  }
}

}  // namespace
}  // namespace orvessa::render
