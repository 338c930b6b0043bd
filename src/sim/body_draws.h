#pragma once
// The body records of the active system for the body shader, farthest first.
#include <array>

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
// solar luminosity seen from one light-year.
PointImage point_image(double flux, double sky_gain, double star_brightness);

// Empties `body_draws` and fills it with one record per body worth drawing:
// look, lighting, atmosphere, ring, map and eclipsing bodies relative to the
// camera, farthest first (bodies at the same distance in list order).
void build_body_draws(Sim& sim);

}  // namespace orvessa
