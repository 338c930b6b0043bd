// The eye adaptation's meter of the stars and the sky on screen, against
// worked examples.
#include "sim/exposure_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sim/scene_assembly.h"
#include "sim_fixture.h"

namespace orvessa {
namespace {

constexpr double PI = std::numbers::pi;

// A 60 degree field 5:3 wide looking along `forward` (which is not vertical).
MeterView view_along(const Vec3d& forward, double fov = PI / 3.0) {
  const Vec3d f = vnormalise_or_zero(forward);
  const Vec3d right = vnormalise_or_zero(vcross(f, {0.0, 1.0, 0.0}));
  const double tan_half = std::tan(fov / 2.0);
  return {f, right, vcross(right, f), tan_half, 5.0 / 3.0, 2.0 * tan_half / 600.0};
}

// The sky toward the view: the rays within 60 degrees weighted by how much
// nearer than that they are. A sky lit only along +x, seen along +x, has its
// ray at weight 0.5 among four edge rays (cos 45 - 0.5) and four corner rays
// (cos 54.7 - 0.5): 0.30528 of its radiance; seen along -x nothing.
TEST(ExposureMeter, TheSkyTowardTheView) {
  SkyLevel level;
  const std::array<Vec3d, SKY_LEVEL_RAYS>& rays = sky_level_directions();
  for (size_t i = 0; i < SKY_LEVEL_RAYS; ++i) level.radiance[i] = rays[i] == Vec3d{1.0, 0.0, 0.0} ? 10.0 : 0.0;
  level.mean = 10.0 / SKY_LEVEL_RAYS;
  EXPECT_NEAR(sky_toward(level, {1.0, 0.0, 0.0}), 3.0528232, 1e-6);
  EXPECT_EQ(sky_toward(level, {-1.0, 0.0, 0.0}), 0.0);
  // A sky of one radiance all round is that radiance from anywhere.
  level.radiance.fill(2.5);
  EXPECT_NEAR(sky_toward(level, vnormalise_or_zero({0.3, -0.8, 0.52})), 2.5, 1e-12);
}

// The stars of the cells in view: a star ahead is counted, one behind is
// not, and the counted cells' solid angle is about the screen's (1.4161 sr
// for 60 by 87.8 degrees). A view too narrow for the sampled points takes
// the cell it looks into.
TEST(ExposureMeter, OnlyTheStarsOnScreenCount) {
  StarMeter meter;
  const Vec3d ahead = vnormalise_or_zero({0.2, 0.1, -1.0});
  meter.add(vscale(ahead, 10.0), 40.0);
  meter.add({0.0, 0.0, 10.0}, 40.0);
  auto total = [](const ScreenStars& s) {
    double n = 0.0;
    for (double c : s.counts) n += c;
    return n;
  };
  const ScreenStars seen = stars_on_screen(meter, view_along({0.0, 0.0, -1.0}));
  EXPECT_NEAR(seen.solid_angle, 1.4161496, 0.15 * 1.4161496);
  EXPECT_GT(total(seen), 0.5) << "the star ahead";
  EXPECT_LE(total(seen), 1.0) << "not the one behind";
  const ScreenStars narrow = stars_on_screen(meter, view_along(ahead, 0.002));
  EXPECT_EQ(total(narrow), 1.0);
  EXPECT_NEAR(narrow.solid_angle, star_meter_cell_solid_angle(star_meter_cell(ahead)), 1e-12);
  EXPECT_EQ(total(stars_on_screen(StarMeter{}, view_along(ahead))), 0.0) << "no stars yet";
}

// Worked examples of the metered level and the gain that keeps it at the key
// 0.08:
//   - a sky that is white at gain 1 alone: its level is the gain, so 0.08;
//   - a sky of 0.05 alone never reaches the key: gain 1;
//   - sprites held at 0.6 pixels (a crowded field), all dim: each lights
//     2 pi 0.36 b pixels, b = gain x I, so the level is
//     1 - exp(-N 2 pi 0.36 I gain / pixels) and the gain
//     -ln(0.92) pixels / (N 2 pi 0.36 I);
//   - both: 1 - (1 - gain S) exp(-stars), here solved by hand for S = 0.2
//     and the stars of the case before (still drawn there).
TEST(ExposureMeter, TheGainThatKeepsThePictureAtTheKey) {
  const double pixel = 2.0 * std::tan(PI / 6.0) / 600.0;
  EXPECT_NEAR(metered_gain({}, 1.0, 1.0, pixel, 8.0), 0.08, 1e-9);
  EXPECT_EQ(metered_gain({}, 0.05, 1.0, pixel, 8.0), 1.0);

  ScreenStars crowd;
  const int band = 10;  // brightness 0.0422 at gain 1
  const double intensity = 1e-4 * std::pow(10.0, (band + 0.5) / 4.0);
  crowd.counts[band] = 2.0e6;
  crowd.solid_angle = 1.4;
  const double pixels = 1.4 / (pixel * pixel);
  const double per_gain = 2.0e6 * 2.0 * PI * 0.36 * intensity / pixels;
  const double gain = -std::log(0.92) / per_gain;
  ASSERT_GT(gain * intensity, 0.004) << "the sprites are drawn";
  EXPECT_NEAR(metered_gain(crowd, 0.0, 1.0, pixel, 0.6), gain, 1e-6 * gain);
  EXPECT_NEAR(metered_level(crowd, 0.0, gain, 1.0, pixel, 0.6), 0.08, 1e-12);
  // Twice the star brightness halves the gain.
  EXPECT_NEAR(metered_gain(crowd, 0.0, 2.0, pixel, 0.6), gain / 2.0, 1e-6 * gain);
  // With a sky of 0.2: 1 - (1 - 0.2 g) exp(-per_gain g) = 0.08, by Newton's steps.
  double g = 0.1;
  for (int i = 0; i < 50; ++i) {
    const double f = 1.0 - (1.0 - 0.2 * g) * std::exp(-per_gain * g) - 0.08;
    const double df = (0.2 + per_gain * (1.0 - 0.2 * g)) * std::exp(-per_gain * g);
    g -= f / df;
  }
  ASSERT_GT(g * intensity, 0.004) << "the sprites are drawn";
  EXPECT_NEAR(metered_gain(crowd, 0.2, 1.0, pixel, 0.6), g, 1e-6 * g);
  // Dimmer than the least brightness drawn, the stars light nothing.
  EXPECT_EQ(metered_level(crowd, 0.0, 0.003 / intensity, 1.0, pixel, 0.6), 0.0);
}

constexpr double L_SUN = 3.828e26;

// A sky of one radiance all round, drawn at the brightness `sim` asks for
// (held under the ceiling, as the renderer draws it) and shown.
void show_uniform_sky(Sim& sim, double radiance) {
  SkyLevel level;
  level.radiance.fill(radiance);
  level.brightest = level.mean = radiance;
  sim.shown_sky = DrawnSky{level, sim.milky_way_brightness * sky_hold(radiance * sim.milky_way_brightness)};
}

// The same where the camera is, as the sky estimate.
void estimate_uniform_sky(Sim& sim, double radiance) {
  SkyLevel level;
  level.radiance.fill(radiance);
  level.brightest = level.mean = radiance;
  sim.sky_estimate = level;
  sim.sky_estimate_at = cell_pos_to_light_years(sim.camera);
}

// The exposure target with the meter: a sky as bright as the bulge's (mean
// 1000 at brightness 0.003, held down to 1) asks for gain 0.08, exposure
// 250 x 0.08^(1 / 0.35) = 0.183616; a sky as faint as the Sun's (4.71)
// leaves the most, 250. What counts is the sky on screen, not the one where
// the camera is: flying from the bulge, the bright sky stays shown until the
// faint one is drawn, and so does the low exposure; flying there, the faint
// one stays shown, and the high exposure. Near a star the star's light sets
// a lower target and the meter changes nothing (0.0019 at 1 AU from the Sun).
TEST(ExposureMeter, TheTargetFollowsWhatIsOnScreen) {
  test::SimFixture f;
  f.sim.system.reset();
  f.sim.fov = PI / 3.0;
  f.sim.milky_way_brightness = 0.003;
  show_uniform_sky(f.sim, 1000.0);
  estimate_uniform_sky(f.sim, 4.71);
  EXPECT_NEAR(exposure_target(f.sim).target, 0.183616, 1e-5);
  show_uniform_sky(f.sim, 4.71);
  estimate_uniform_sky(f.sim, 1000.0);
  EXPECT_EQ(exposure_target(f.sim).target, 250.0);
  f.sim.shown_sky.reset();
  EXPECT_EQ(exposure_target(f.sim).target, 250.0) << "no sky shown yet: a black one";

  BodyRecord sun;
  sun.name = "Root";
  sun.surface = SurfaceKind::Star;
  sun.radius_m = 6.957e8;
  sun.luminosity_w = L_SUN;
  StarSystem system;
  system.name = "Test";
  system.origin = f.sim.camera;
  system.bodies = {sun};
  system.positions = {{}};
  add_metres(f.sim.camera, {1.496e11, 0.0, 0.0});
  f.sim.system = system;
  show_uniform_sky(f.sim, 1000.0);
  EXPECT_NEAR(exposure_target(f.sim).target, 0.25 / (L_SUN / (4 * PI * 1.496e11 * 1.496e11) * 0.3 / PI + 0.001),
              1e-12);
}

}  // namespace
}  // namespace orvessa
