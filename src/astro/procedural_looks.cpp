/*
 * Turns a body's surface kind and a few physical figures into a palette, seas, clouds, craters,
 * relief and air. Giants and other bodies have separate entry points, but both work alike: they
 * wrap the caller's generator state in `Draws`, read uniforms by position, and add the number of
 * draws used to the state only at the end. The position of a draw is therefore part of the result:
 * renumbering one, or changing a `used` count, alters this look and whatever the caller draws
 * next.
 */
#include "astro/procedural_looks.h"

#include <algorithm>
#include <cmath>

#include "base/splitmix.h"

namespace orvessa {

namespace {

// The k-th uniform after the state s at entry: the uniform of F(s + k gamma).
// The looks read their draws by position, so a branch that skips one draw
// does not move the draws after it.
struct Draws {
  uint64_t base;
  double operator()(uint64_t k) const {
    // The shift leaves 53 bits, which a double holds exactly, so the result lies in [0, 1) and
    // never reaches 1.
    return static_cast<double>(splitmix_finalise(base + k * SPLITMIX_GAMMA) >> 11) * 0x1.0p-53;
  }
};

Rgb rgb(double r, double g, double b) { return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)}; }

Atmosphere air(double top_m, double rayleigh_height_m, double mie_height_m, Rgb rayleigh_beta, double mie_beta,
               Rgb mie_colour) {
  return Atmosphere{top_m, rayleigh_height_m, mie_height_m, rayleigh_beta, static_cast<float>(mie_beta), mie_colour};
}

BodyAppearance plain_look(float seed) {
  BodyAppearance look;
  look.seed = seed;
  look.colours = {rgb(0.5, 0.5, 0.5), rgb(0.5, 0.5, 0.5), rgb(0.5, 0.5, 0.5)};
  return look;
}

// Earth-like (3) and ocean worlds (4); returns the number of draws used.
uint64_t living_world(BodyAppearance& look, const Draws& u, bool earth_like) {
  // Counts here start from the caller's first draw, so the result already includes the three taken
  // for seed and relief; the caller assigns it to `used` and does not add it.
  double vegetation_hue;
  uint64_t t;  // draws used before the second stage
  if (u(5) >= 0.2) {
    vegetation_hue = 0.18 + 0.22 * u(4);
    t = 5;
  } else {
    // One world in five has purple-to-red vegetation.
    vegetation_hue = 0.75 + 0.23 * u(6);
    t = 6;
  }
  // Rebased so that w(1) is u(t + 1): u(6) after the common branch, u(7) after the rarer one,
  // whose hue has already taken u(6).
  const Draws w{u.base + t * SPLITMIX_GAMMA};
  look.colours = {hsv_color(vegetation_hue, 0.6, 0.25), hsv_color(0.07 + 0.05 * w(1), 0.45, 0.45),
                  rgb(0.45, 0.4149, 0.3825)};
  look.sea_level = static_cast<float>(earth_like ? 0.4 + 0.32 * w(2) : 0.85 + 0.12 * w(2));
  look.cloud_coverage = static_cast<float>(0.35 + 0.4 * w(3));
  look.ice_caps = static_cast<float>(0.3 + 0.7 * w(4));
  uint64_t t2;
  if (earth_like) {
    look.city_lights = w(5) < 0.15 ? 1.0f : 0.0f;
    t2 = t + 5;
  } else {
    t2 = t + 4;
  }
  // With t = 5, an Earth-like world has t2 = 10 and returns 12, while an ocean world, having no
  // city-lights draw, has t2 = 9 and returns 11.
  const double f = 0.6 + 1.9 * u(t2 + 1);
  look.atmosphere = air(100000.0, 8000.0, 1200.0, rgb(f * 5.8e-6, f * 1.35e-5, f * 3.31e-5),
                        4e-6 * (0.6 + 1.4 * u(t2 + 2)), rgb(1.0, 1.0, 1.0));
  return t2 + 2;
}

}  // namespace

Rgb hsv_color(double hue, double saturation, double value) {
  double h = std::fmod(hue, 1.0);
  if (h < 0.0) h += 1.0;
  const double h6 = 6.0 * h;
  const double c = saturation * value;
  // Hue 0.25, saturation 0.6, value 0.25: h6 = 1.5, c = 0.15, x = 0.075, m = 0.1, and sector 1
  // gives (0.175, 0.25, 0.1).
  const double x = c * (1.0 - std::fabs(std::fmod(h6, 2.0) - 1.0));
  const double m = value - c;
  // A tiny negative hue can round up to h = 1 and h6 = 6; the cap puts it in sector 5, where x = 0
  // gives the same red as hue 0. NaN is caught first because converting it to int is undefined.
  const int sector = std::isnan(h6) ? 0 : static_cast<int>(std::min(h6, 5.0));
  double r = 0.0, g = 0.0, b = 0.0;
  switch (sector) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return rgb(r + m, g + m, b + m);
}

BodyAppearance procedural_appearance(uint64_t& state, uint8_t surface, double temperature_k) {
  const Draws u{state};
  BodyAppearance look;
  look.seed = static_cast<float>(100.0 * u(1));
  double scale_height;
  Rgb rayleigh;
  uint64_t used;
  if (surface == static_cast<uint8_t>(SurfaceKind::GasGiant)) {
    // Hot Jupiters are dark; most giants are browns and tans, some blue-violet.
    const bool hot = temperature_k > 900.0;
    const double v = hot ? 0.35 : 0.8;
    const bool tan = u(3) >= 0.15;
    // The blue-violet hue takes u(4), which pushes the scale height on to u(5); `used` is thus
    // both the count and the position of that last draw.
    const double hue = tan ? (hot ? 0.05 * u(2) : 0.04 + 0.09 * u(2)) : 0.5 + 0.3 * u(4);
    look.colours = {hsv_color(hue, 0.35, v), hsv_color(hue + 0.02, 0.6, 0.75 * v), hsv_color(hue + 0.05, 0.12, 1.1 * v)};
    used = tan ? 4 : 5;
    scale_height = 20000.0 + 40000.0 * u(used);
    rayleigh = rgb(2e-6, 3e-6, 5e-6);
  } else {
    const double hue = 0.48 + 0.18 * u(2);
    look.colours = {hsv_color(hue, 0.45, 0.8), hsv_color(hue + 0.02, 0.55, 0.7), hsv_color(hue - 0.02, 0.3, 0.9)};
    scale_height = 18000.0 + 12000.0 * u(3);
    rayleigh = rgb(2.5e-6, 5.5e-6, 8.5e-6);
    used = 3;
  }
  // The air ends eight scale heights up, where an exponential falloff leaves about 0.03% of the
  // surface density.
  look.atmosphere = air(8.0 * scale_height, scale_height, scale_height, rayleigh, 1e-6, rgb(1.0, 0.95, 0.9));
  state += used * SPLITMIX_GAMMA;
  return look;
}

BodyAppearance procedural_rocky_appearance(uint64_t& state, uint8_t surface, double radius_m, double mass_earths) {
  const Draws u{state};
  BodyAppearance look = plain_look(static_cast<float>(100.0 * u(1)));
  // An Earth-sized radius of 6371 km gives about 5.4 to 14.3 km; the cap can only act above
  // roughly 11,160 km.
  look.relief_m = std::min((0.6 + u(3)) * 0.0014 * radius_m, 25000.0);
  uint64_t used = 3;
  switch (static_cast<SurfaceKind>(surface)) {
    case SurfaceKind::BarrenRock: {
      const double s = 0.2 * u(5);
      const double v = 0.25 + 0.3 * u(4);
      // The only case that reads u(2); the others still count it as used.
      look.colours = {hsv_color(0.08, s, 0.5 * v), hsv_color(0.08 + 0.05 * u(2), s, v), hsv_color(0.1, 0.5 * s, 1.3 * v)};
      look.craters = static_cast<float>(0.5 + 0.5 * u(6));
      used = 6;
      break;
    }
    case SurfaceKind::Desert: {
      const double hue = 0.02 + 0.1 * u(4);
      look.colours = {hsv_color(hue, 0.6, 0.35), hsv_color(hue + 0.01, 0.55, 0.62), hsv_color(hue + 0.03, 0.35, 0.8)};
      look.ice_caps = static_cast<float>(0.8 * u(6));
      look.craters = static_cast<float>(0.5 * u(5));
      used = 6;
      if (mass_earths > 0.2) {
        // Heavy enough to hold a thin, dusty atmosphere.
        look.atmosphere = air(80000.0, 11000.0, 11000.0, rgb(2e-6, 1.4e-6, 6e-7), 2e-6 + 6e-6 * u(7),
                              rgb(1.0, 0.75, 0.5));
        used = 7;
      }
      break;
    }
    case SurfaceKind::EarthLike: used = living_world(look, u, true); break;
    case SurfaceKind::Habitable: used = living_world(look, u, false); break;
    case SurfaceKind::Icy: {
      const double hue = 0.5 + 0.12 * u(4);
      look.colours = {hsv_color(hue, 0.15, 0.55), hsv_color(hue, 0.08, 0.8), hsv_color(hue, 0.03, 0.95)};
      look.craters = static_cast<float>(0.2 + 0.7 * u(5));
      // Halved after the cap, so icy relief stays at or below 12.5 km.
      look.relief_m *= 0.5;
      used = 5;
      break;
    }
    case SurfaceKind::Lava:
      look.colours = {rgb(0.08, 0.06592, 0.064), rgb(0.16, 0.12064, 0.112), rgb(0.28, 0.2408, 0.224)};
      look.sea_level = static_cast<float>(0.3 + 0.3 * u(4));  // lava seas
      look.craters = 0.1f;
      used = 4;
      break;
    case SurfaceKind::Greenhouse: {
      const double hue = 0.07 + 0.07 * u(4);
      look.colours = {hsv_color(hue, 0.6, 0.35), hsv_color(hue, 0.5, 0.55), hsv_color(hue, 0.3, 0.75)};
      look.cloud_coverage = 1.0f;
      look.cloud_colour = hsv_color(hue, 0.15 + 0.3 * u(5), 0.95);
      look.atmosphere = air(250000.0, 16000.0, 10000.0, rgb(4e-5, 3.2e-5, 2e-5), 2e-5, rgb(1.0, 0.85, 0.6));
      used = 5;
      break;
    }
    default: break;
  }
  // Equivalent to stepping the generator `used` times, since each step adds one gamma.
  state += used * SPLITMIX_GAMMA;
  return look;
}

}  // namespace orvessa
