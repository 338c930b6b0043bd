#pragma once
// The eye adaptation's meter of what is on screen: the resolved stars and the
// galaxy background.
//
// Near a star the exposure follows the star's light. Where no body lights the
// scene (interstellar space, a dim star's system far from it, beside a black
// hole) that rule asks for the highest exposure, at which the sky gain is 1:
// near the galactic centre the crowded stars and the bulge's light then cover
// the screen in white. The meter finds the highest sky gain at which the
// picture's mean stays at METER_KEY; the exposure follows it. Where the stars
// and the sky are as sparse as around the Sun the key is never reached and
// nothing changes.
#include <array>

#include "astro/galaxy_model.h"
#include "astro/star_meter.h"
#include "astro/vec_math.h"

namespace orvessa {

// The exposure at which the sky gain, (exposure / SKY_GAIN_EXPOSURE) to the
// power SKY_GAIN_POWER, reaches its most, 1; the highest the adaptation goes.
inline constexpr double SKY_GAIN_EXPOSURE = 250.0;
inline constexpr double SKY_GAIN_POWER = 0.35;

// The picture's metered mean that the exposure keeps to: each pixel counts
// at most once, so a fifth of the screen white, or a sky of a tenth of white,
// comes to about this much.
inline constexpr double METER_KEY = 0.08;

// The sky gain of an exposure, and the exposure of a sky gain (at most 1).
double sky_gain_of(double exposure);
double exposure_of(double sky_gain);

// The camera as the meter needs it: its unit axes, tan(fov / 2), the width
// over the height, and the angle of one pixel of the render target (radians).
struct MeterView {
  Vec3d forward{};
  Vec3d right{};
  Vec3d up{};
  double tan_half_height = 0.0;
  double aspect = 1.0;
  double pixel_angle = 0.0;
};

// The stars of the cells on screen, by brightness band, and the solid angle
// of those cells. A cell counts by the part of it on screen (sampled at 3 x 3
// points); when no sampled point is, the cell in the view's centre counts.
struct ScreenStars {
  std::array<double, StarMeter::BANDS> counts{};
  double solid_angle = 0.0;  // steradians
};
ScreenStars stars_on_screen(const StarMeter& meter, const MeterView& view);

// The sky's radiance toward the view (sky_level's rays within 60 degrees of
// it, the nearer the more), at brightness 1.
double sky_toward(const SkyLevel& level, const Vec3d& forward);

// The picture's mean with every pixel counted at most once: the sky of
// radiance `sky` at sky gain 1 and the stars on screen, at `gain`; the stars
// lit pixels as sprite_cover says, no wider than `sigma_limit`, sprites
// overlapping as if strewn at random.
double metered_level(const ScreenStars& stars, double sky, double gain, double star_brightness,
                     double pixel_angle, double sigma_limit);

// The highest sky gain in [1e-4, 1] whose metered level is at most METER_KEY
// (1 when the level at gain 1 already is).
double metered_gain(const ScreenStars& stars, double sky, double star_brightness, double pixel_angle,
                    double sigma_limit);

}  // namespace orvessa
