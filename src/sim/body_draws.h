#pragma once
// The body records of the active system for the body shader, farthest first.
#include <array>

#include "astro/star_meter.h"
#include "sim/sim.h"

namespace orvessa {

// Integration steps of the black-hole shader for lensing_quality 0..3.
inline constexpr std::array<float, 4> LENSING_STEPS = {160.0f, 280.0f, 450.0f, 800.0f};

// How a body smaller than a pixel shows: its brightness on the scale of the
// star sprites and the spread of its image (Gaussian sigma, pixels).
struct PointImage {
  double brightness = 0.0;
  double sigma = 0.5;
};

// The point image for an irradiance at the camera of `flux` in units of one
// solar luminosity seen from one light-year. `star_brightness` is what the
// star pass multiplies its sprites by besides the sky gain: the setting and
// the exposure compensation. Its spread is no wider than `sigma_limit`, the
// star pass's limit where the resolved stars are many (crowded_sigma).
PointImage point_image(double flux, double sky_gain, double star_brightness,
                       double sigma_limit = MAX_SPRITE_SIGMA);

// Point images of lit bodies show on the star scale as seen at this exposure
// or a higher one: the exposure the eye takes in sunlight twice as strong as
// Earth's, at Venus's distance from the Sun. Where it has adapted to more
// light (close to a bright star) their brightness is taken down in proportion
// to the exposure: the planets beside such a star are lit as much more as the
// camera is, and on the star scale alone they would swell into large glows.
// Stars and black holes keep their own light's point.
inline constexpr double POINT_EXPOSURE_REFERENCE = 0.001;

// Far below a pixel a body shows on the star scale, so that distant bodies
// stay visible as stars. As its disc nears a pixel (from a tenth of a pixel to
// 0.7 pixels, where the disc begins to show) the point stands for the disc and
// holds no more than `light`, the light reaching the camera summed over the
// image at the current exposure (a sprite of brightness b holds 2 pi sigma^2
// b): a small moon beside its planet, or a star seen from its own planets,
// would otherwise glow far larger than its light allows. `ang_px` is the
// disc's angular radius in pixels; from two pixels on no point is drawn and
// `p` is kept.
PointImage limit_point_image(PointImage p, double light, double ang_px, double sigma_limit = MAX_SPRITE_SIGMA);

// Empties `body_draws` and fills it with one record per body worth drawing:
// look, lighting, atmosphere, ring, map and eclipsing bodies relative to the
// camera, farthest first (bodies at the same distance in list order).
void build_body_draws(Sim& sim);

}  // namespace orvessa
