#include "sim/exposure_meter.h"

#include <algorithm>
#include <cmath>

namespace orvessa {

namespace {

// Cells are sampled at 3 x 3 points to find the part of them on screen.
constexpr int SAMPLES = 3;

// The lowest sky gain the meter goes to: an exposure of about 1e-9.
constexpr double LOWEST_GAIN = 1e-4;

bool on_screen(const MeterView& v, const Vec3d& d) {
  const double depth = vdot(d, v.forward);
  if (!(depth > 0.0)) return false;
  const double x = vdot(d, v.right) / (depth * v.tan_half_height * v.aspect);
  const double y = vdot(d, v.up) / (depth * v.tan_half_height);
  return std::fabs(x) <= 1.0 && std::fabs(y) <= 1.0;
}

}  // namespace

double sky_gain_of(double exposure) {
  return std::pow(std::clamp(exposure / SKY_GAIN_EXPOSURE, 0.0, 1.0), SKY_GAIN_POWER);
}

double exposure_of(double sky_gain) {
  return SKY_GAIN_EXPOSURE * std::pow(std::min(sky_gain, 1.0), 1.0 / SKY_GAIN_POWER);
}

ScreenStars stars_on_screen(const StarMeter& meter, const MeterView& view) {
  ScreenStars out;
  if (meter.counts.empty()) return out;
  auto add_cell = [&](int cell, double part) {
    out.solid_angle += part * star_meter_cell_solid_angle(cell);
    const uint32_t* counts = &meter.counts[static_cast<size_t>(cell) * StarMeter::BANDS];
    for (int k = 0; k < StarMeter::BANDS; ++k) out.counts[static_cast<size_t>(k)] += part * counts[k];
  };
  for (int cell = 0; cell < StarMeter::CELLS; ++cell) {
    int seen = 0;
    for (int i = 0; i < SAMPLES; ++i)
      for (int j = 0; j < SAMPLES; ++j)
        seen += on_screen(view, star_meter_direction(cell, (i + 0.5) / SAMPLES, (j + 0.5) / SAMPLES)) ? 1 : 0;
    if (seen > 0) add_cell(cell, static_cast<double>(seen) / (SAMPLES * SAMPLES));
  }
  // A narrow view can fall between the sampled points.
  if (!(out.solid_angle > 0.0)) add_cell(star_meter_cell(view.forward), 1.0);
  return out;
}

double sky_toward(const SkyLevel& level, const Vec3d& forward) {
  const std::array<Vec3d, SKY_LEVEL_RAYS>& directions = sky_level_directions();
  double sum = 0.0, weights = 0.0;
  for (size_t i = 0; i < SKY_LEVEL_RAYS; ++i) {
    // Every direction has a ray within about 30 degrees, so some weight is never 0.
    const double w = std::max(vdot(directions[i], forward) - 0.5, 0.0);
    sum += w * level.radiance[i];
    weights += w;
  }
  return weights > 0.0 ? sum / weights : level.mean;
}

double metered_level(const ScreenStars& stars, double sky, double gain, double star_brightness,
                     double pixel_angle, double sigma_limit) {
  double cover = 0.0;  // pixels lit by the sprites on the counted cells
  const double scale = gain * star_brightness;
  for (int k = 0; k < StarMeter::BANDS; ++k) {
    const double n = stars.counts[static_cast<size_t>(k)];
    if (!(n > 0.0)) continue;
    const double b = star_meter_band_intensity(k) * scale;
    if (b < MIN_SPRITE_BRIGHTNESS) continue;
    cover += n * sprite_cover(b, std::min(sprite_sigma(b), sigma_limit));
  }
  // The counted cells hold solid_angle / pixel_angle^2 pixels.
  const double pixels = stars.solid_angle / (pixel_angle * pixel_angle);
  const double stars_part = pixels > 0.0 ? cover / pixels : 0.0;
  const double sky_part = std::clamp(gain * sky, 0.0, 1.0);
  return 1.0 - (1.0 - sky_part) * std::exp(-stars_part);
}

double metered_gain(const ScreenStars& stars, double sky, double star_brightness, double pixel_angle,
                    double sigma_limit) {
  auto level = [&](double gain) { return metered_level(stars, sky, gain, star_brightness, pixel_angle, sigma_limit); };
  if (!(level(1.0) > METER_KEY)) return 1.0;
  if (level(LOWEST_GAIN) > METER_KEY) return LOWEST_GAIN;
  // The level grows with the gain: bisection on its logarithm.
  double lo = std::log(LOWEST_GAIN), hi = 0.0;
  for (int i = 0; i < 40; ++i) {
    const double mid = 0.5 * (lo + hi);
    (level(std::exp(mid)) > METER_KEY ? hi : lo) = mid;
  }
  return std::exp(lo);
}

}  // namespace orvessa
