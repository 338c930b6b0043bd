#pragma once
// The analytic stellar density of the procedural Milky Way: a flared
// exponential disc with two families of logarithmic spiral arms, a central
// bar, a bulge and a faint halo. Galactocentric light-years, Sun at
// (0, 65, 26000), the galactic plane is x-z.
//
// The galaxy background shader draws the same structure and must stay in sync
// with `galaxy_sample` and `arm_strength`: keep every constant identical on
// both sides (the halo term exists only here).

#include <array>
#include <cstddef>

#include "astro/galactic_axes.h"

namespace orvessa {

inline constexpr double ARM_PITCH_K = 4.3314758742841555;  // 1 / tan(13 degrees)
inline constexpr double ARM_PHASE0 = 0.9;                   // radians
inline constexpr double BAR_COS = 0.891568288195329;        // bar angle 0.47 rad
inline constexpr double BAR_SIN = 0.4528862853790683;
inline constexpr double GAL_R = 52000.0;  // the disc's edge fades from GAL_R - 8000 to GAL_R + 3000

struct GalaxySample {
  double density = 0.0;  // stars per cubic light-year
  double arm = 0.0;      // spiral-arm strength, 0..1
};

// Spiral-arm strength at the plane position (x, z), in [0, 1].
double arm_strength(double x, double z);

// Stellar density and arm strength at a point. Pure arithmetic, no state.
GalaxySample galaxy_sample(double x, double y, double z);

// How bright the galaxy background drawn from `camera_ly` is at brightness
// 1: the radiance along 26 directions (the face centres, edge middles and
// corners of a cube, SKY_LEVEL_DIRECTIONS), their brightest and their mean,
// marched as the background's face shader does, without its noise detail;
// light nearer than about `near_radius` is left to the resolved stars, as there.
inline constexpr size_t SKY_LEVEL_RAYS = 26;
struct SkyLevel {
  double brightest = 0.0;
  double mean = 0.0;
  std::array<double, SKY_LEVEL_RAYS> radiance{};
};
SkyLevel sky_level(const Vec3d& camera_ly, double near_radius);
// The unit directions of sky_level's rays, in its order.
const std::array<Vec3d, SKY_LEVEL_RAYS>& sky_level_directions();

// A sky as the galaxy background draws it: its radiance at brightness 1
// (sky_level from where it is drawn) and the brightness it is drawn with.
// What the eye adapts to is this sky, wherever the camera has gone since.
struct DrawnSky {
  SkyLevel level;
  double brightness = 0.0;
};

// The mean radiance a drawn sky is held to: near the bulge the diffuse light
// is hundreds of times that near the Sun, and would leave the whole screen
// white at any sky gain the scene uses.
inline constexpr double SKY_CEILING = 1.0;

// The factor on the brightness of a sky whose mean radiance at that
// brightness is `mean`: 1 up to SKY_CEILING, less above.
double sky_hold(double mean);

// The radius of the sphere that holds `star_count` stars at `density`,
// clamped to 12..320 ly. Densities below 1e-7 (and NaN) count as 1e-7.
double bubble_radius(double density, double star_count);

}  // namespace orvessa
