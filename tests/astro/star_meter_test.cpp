// The CPU side of the star sprites that the exposure meters: how wide a
// sprite may be where stars are many, the pixels a sprite lights, and the
// table of a star set's sprites by direction and brightness.
#include "astro/star_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace orvessa {
namespace {

constexpr double PI = std::numbers::pi;
// One pixel of a 600-pixel-high view with a 60 degree field, and of a
// 1080-pixel-high one.
constexpr double PIXEL_600 = 0.0019245008972987524;
constexpr double PIXEL_1080 = 0.0010691671651659736;

// The widest sprite is 0.4 of the stars' mean spacing on screen,
// 1 / sqrt(density) radians, kept within 0.6..8 pixels.
TEST(StarMeter, CrowdedStarsStayPoints) {
  struct Case {
    const char* place;
    double bright_stars, pixel, sigma;
  };
  const Case cases[] = {
      {"near the Sun, generated stars (spacing 21.5 px)", 7312, PIXEL_600, 8.0},
      {"near the Sun, a real sky in a large window (16.4 px)", 41000, PIXEL_1080, 6.549790},
      {"near the Sun, a real sky in a small window (9.10 px)", 41000, PIXEL_600, 3.638772},
      {"a crowded field (4.12 px)", 200000, PIXEL_600, 1.647524},
      {"the galactic core (1.94 px)", 906000, PIXEL_600, 0.774074},
      {"denser than a pixel can show", 1e12, PIXEL_600, 0.6},
      {"no stars counted", 0, PIXEL_600, 8.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(crowded_sigma(c.bright_stars / (4.0 * PI), c.pixel), c.sigma, 1e-5) << c.place;
  }
  EXPECT_EQ(crowded_sigma(std::nan(""), PIXEL_600), 8.0);
}

// The pixels a sprite lights, each counted at most once, are the integral of
// min(b exp(-r^2 / 2 sigma^2), 1) over the image: summed here ring by ring.
TEST(StarMeter, SpriteCoverCountsEachPixelOnce) {
  for (const auto& [b, sigma] : {std::pair{0.3, 0.9}, std::pair{1.0, 1.4}, std::pair{37.0, 2.6}, std::pair{5e4, 8.0}}) {
    double sum = 0.0;
    const double dr = sigma / 2000.0;
    for (double r = dr / 2; r < 12.0 * sigma; r += dr) {
      sum += std::min(b * std::exp(-r * r / (2.0 * sigma * sigma)), 1.0) * 2.0 * PI * r * dr;
    }
    EXPECT_NEAR(sprite_cover(b, sigma), sum, 1e-4 * sum) << "b " << b;
  }
  EXPECT_EQ(sprite_cover(0.0, 2.0), 0.0);
}

// The cells tile the sphere: their solid angles add up to 4 pi, and every
// point of a cell maps back to that cell.
TEST(StarMeter, CellsTileTheSky) {
  double total = 0.0;
  for (int cell = 0; cell < StarMeter::CELLS; ++cell) {
    total += star_meter_cell_solid_angle(cell);
    for (const auto& [u, v] : {std::pair{0.5, 0.5}, std::pair{0.02, 0.97}, std::pair{0.97, 0.05}}) {
      ASSERT_EQ(star_meter_cell(star_meter_direction(cell, u, v)), cell) << cell << " at " << u << ", " << v;
    }
  }
  EXPECT_NEAR(total, 4.0 * PI, 1e-9);
  // A corner cell of a face is smaller than a middle one, seen from the centre.
  EXPECT_LT(star_meter_cell_solid_angle(0), star_meter_cell_solid_angle(27));
}

// A star is counted in its direction's cell and in the band of its sprite
// brightness; stars at or below the limit only in neither, stars too faint
// for any band only among the bright ones.
TEST(StarMeter, StarsLandInTheirCellAndBand) {
  StarMeter meter;
  const double n = std::sqrt(0.31 * 0.31 + 0.52 * 0.52 + 0.79 * 0.79);
  const Vec3d dir = {0.31 / n, -0.52 / n, 0.79 / n};
  // 25.6 solar luminosities at 20 ly: flux 0.064, magnitude 0, brightness 4.9302.
  meter.add({dir[0] * 20, dir[1] * 20, dir[2] * 20}, 25.6);
  meter.add({-5.0, 1.0, 2.0}, 1e-9);  // far below the limit
  meter.add({0.0, 0.0, 0.0}, 1e6);    // at the centre: no direction
  // 0.00005 magnitudes above the limit at 13 ly: brightness 1.7e-6, below every band.
  meter.add({3.0, 4.0, -12.0}, 0.064 * 169.0 * std::pow(10.0, (0.00005 - 8.0) / 2.5));
  ASSERT_EQ(meter.counts.size(), static_cast<size_t>(StarMeter::CELLS * StarMeter::BANDS));
  EXPECT_EQ(meter.bright_stars, 2u);
  EXPECT_NEAR(meter.density(), 2.0 / (4.0 * PI), 1e-12);
  auto where = [](const StarMeter& m) {
    std::vector<std::pair<int, int>> cells_and_bands;
    for (int cell = 0; cell < StarMeter::CELLS; ++cell)
      for (int k = 0; k < StarMeter::BANDS; ++k)
        for (uint32_t i = 0; i < m.counts[static_cast<size_t>(cell * StarMeter::BANDS + k)]; ++i)
          cells_and_bands.push_back({cell, k});
    return cells_and_bands;
  };
  const std::vector<std::pair<int, int>> one = where(meter);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].first, star_meter_cell(dir));
  EXPECT_LT(std::fabs(std::log10(star_meter_band_intensity(one[0].second) / 4.9302)), 0.125)
      << "within half a quarter decade of its brightness";

  // Parts of one set add up.
  StarMeter other;
  other.add({0.0, 0.0, -10.0}, 40.0);  // magnitude -2 straight ahead
  meter.merge(other);
  EXPECT_EQ(meter.bright_stars, 3u);
  const std::vector<std::pair<int, int>> two = where(meter);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].first == star_meter_cell({0.0, 0.0, -1.0}) ? two[0].second : two[1].second, one[0].second + 2)
      << "two magnitudes brighter: 15.0 against 4.93, two quarter decades up";
}

}  // namespace
}  // namespace orvessa
