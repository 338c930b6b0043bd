/*
 * Derives a system's root body from its star, and later condenses each finished body into the few
 * numbers terrain sampling needs.
 */
#include "astro/body.h"

#include <algorithm>
#include <cmath>

#include "astro/physical_constants.h"

namespace orvessa {

bool is_body_kind_word(std::string_view text) {
  return text == "comet" || text == "asteroid" || text == "spacecraft" || text == "dwarf planet" ||
         text == "near-Earth asteroid";
}

BodyRecord star_body(const StarRecord& star, std::string name, const Vec3d& pole, float seed) {
  BodyRecord b;
  b.name = std::move(name);
  b.motion.kind = MotionKind::Kepler;
  b.radius_m = SOLAR_RADIUS_M * star.radius;
  b.mass_kg = SOLAR_MASS_KG * star.mass;
  b.luminosity_w = SOLAR_LUMINOSITY_W * star.luminosity;
  b.temperature_k = star.temperature;
  const Rgb colour = star.color;
  if (star.kind == StarKind::BlackHole) {
    b.surface = SurfaceKind::BlackHole;
    b.rotation_period_s = 0.0;
    // The disc spans 3 to 14 hole radii, so `radius_m` has to be set before this.
    b.appearance.ring = Ring{3.0 * b.radius_m, 14.0 * b.radius_m, 1.0f, colour};
  } else {
    // The spin period grows with the square root of the radius: 4 solar radii give 2 x 25.4 = 50.8
    // days.
    b.surface = SurfaceKind::Star;
    // 25.4 days for one solar radius; tiny stars spin as if they had 0.1.
    b.rotation_period_s = std::sqrt(std::max(star.radius, 0.1)) * 2194560.0;
  }
  b.appearance.seed = seed;
  b.appearance.colours = {colour, colour, colour};
  b.pole = pole;
  return b;
}

BodyTerrain body_terrain(const BodyRecord& body) {
  BodyTerrain t;
  const auto surface = static_cast<uint8_t>(body.surface);
  t.surface = surface;
  // The range leaves out stars (0), the giants (8, 9) and black holes (10). A rocky body with zero
  // relief also keeps zero seed, sea level and craters here, whatever its appearance says.
  if (surface >= 1 && surface <= 7 && body.appearance.relief_m > 0.0) {
    t.has_terrain = 1;
    t.seed = body.appearance.seed;
    t.sea_level = body.appearance.sea_level;
    t.craters = body.appearance.craters;
  }
  return t;
}

}  // namespace orvessa
