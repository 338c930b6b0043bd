#include "astro/star_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvessa {

namespace {

constexpr double PI = std::numbers::pi;

// 10^(0.24 x 8) x (flux / 0.064)^0.6 is 10^(0.24 x) for a star x magnitudes
// above the limit: one power in place of a logarithm and a power.
const double LIMIT_FACTOR = std::pow(10.0, 0.24 * MAGNITUDE_LIMIT);

constexpr int FACE_CELLS = StarMeter::EDGE * StarMeter::EDGE;
constexpr double BANDS_PER_DECADE = 4.0;

// A cell of a face: its edge coordinates s, t in [-1, 1] of the face, whose
// major axis and two in-plane axes are these (the same for every use).
struct Face {
  int axis;     // 0 x, 1 y, 2 z
  double sign;  // +1 or -1
};
constexpr std::array<Face, 6> FACES = {{{0, 1.0}, {0, -1.0}, {1, 1.0}, {1, -1.0}, {2, 1.0}, {2, -1.0}}};

int to_cell_index(double s) {
  return std::clamp(static_cast<int>((s + 1.0) * 0.5 * StarMeter::EDGE), 0, StarMeter::EDGE - 1);
}

// The solid angle of the part of a face's plane (at distance 1) between the
// face's centre and the point (s, t), signed by quadrant.
double corner_angle(double s, double t) { return std::atan2(s * t, std::sqrt(s * s + t * t + 1.0)); }

}  // namespace

double star_intensity(double flux) {
  if (!(flux > 0.0)) return 0.0;
  const double stretch = LIMIT_FACTOR * std::pow(flux / REFERENCE_FLUX, 0.6);  // 10^(0.24 x)
  return stretch > 1.0 ? SPRITE_INTENSITY_SCALE * (stretch - 1.0) : 0.0;
}

double sprite_sigma(double brightness) {
  return std::min(0.5 * std::log2(2.0 * brightness + 1.0) + MIN_SPRITE_SIGMA, MAX_SPRITE_SIGMA);
}

double crowded_sigma(double density, double pixel_angle) {
  if (!(density > 0.0) || !(pixel_angle > 0.0)) return MAX_SPRITE_SIGMA;
  const double spacing_px = 1.0 / std::sqrt(density) / pixel_angle;
  return std::clamp(CROWDED_SPACING_FRACTION * spacing_px, MIN_SPRITE_SIGMA, MAX_SPRITE_SIGMA);
}

double sprite_cover(double brightness, double sigma) {
  if (!(brightness > 0.0)) return 0.0;
  const double area = 2.0 * PI * sigma * sigma;
  return brightness <= 1.0 ? area * brightness : area * (1.0 + std::log(brightness));
}

int star_meter_cell(const Vec3d& d) {
  const Vec3d a = {std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])};
  const int axis = a[0] >= a[1] && a[0] >= a[2] ? 0 : a[1] >= a[2] ? 1 : 2;
  const int face = 2 * axis + (d[axis] < 0.0 ? 1 : 0);
  const double major = a[axis];
  const double s = d[(axis + 1) % 3] / major, t = d[(axis + 2) % 3] / major;
  return face * FACE_CELLS + to_cell_index(t) * StarMeter::EDGE + to_cell_index(s);
}

Vec3d star_meter_direction(int cell, double u, double v) {
  const Face& f = FACES[static_cast<size_t>(cell / FACE_CELLS)];
  const int in_face = cell % FACE_CELLS;
  const double step = 2.0 / StarMeter::EDGE;
  const double s = -1.0 + (in_face % StarMeter::EDGE + u) * step;
  const double t = -1.0 + (in_face / StarMeter::EDGE + v) * step;
  Vec3d d{};
  d[f.axis] = f.sign;
  d[(f.axis + 1) % 3] = s;
  d[(f.axis + 2) % 3] = t;
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return {d[0] / l, d[1] / l, d[2] / l};
}

double star_meter_cell_solid_angle(int cell) {
  const int in_face = cell % FACE_CELLS;
  const double step = 2.0 / StarMeter::EDGE;
  const double s0 = -1.0 + (in_face % StarMeter::EDGE) * step, s1 = s0 + step;
  const double t0 = -1.0 + (in_face / StarMeter::EDGE) * step, t1 = t0 + step;
  return corner_angle(s1, t1) - corner_angle(s0, t1) - corner_angle(s1, t0) + corner_angle(s0, t0);
}

double star_meter_band_intensity(int band) {
  return StarMeter::LOWEST_BAND * std::pow(10.0, (band + 0.5) / BANDS_PER_DECADE);
}

void StarMeter::add(const Vec3d& offset, double visual_luminosity) {
  const double d2 = offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2];
  if (!(d2 > 0.0)) return;
  const double intensity = star_intensity(visual_luminosity / d2);
  if (!(intensity > 0.0)) return;
  ++bright_stars;
  if (intensity < LOWEST_BAND) return;
  if (counts.empty()) counts.assign(static_cast<size_t>(CELLS) * BANDS, 0);
  const int band = std::min(static_cast<int>(std::log10(intensity / LOWEST_BAND) * BANDS_PER_DECADE), BANDS - 1);
  ++counts[static_cast<size_t>(star_meter_cell(offset)) * BANDS + static_cast<size_t>(band)];
}

void StarMeter::merge(const StarMeter& other) {
  bright_stars += other.bright_stars;
  if (other.counts.empty()) return;
  if (counts.empty()) {
    counts = other.counts;
    return;
  }
  for (size_t i = 0; i < counts.size(); ++i) counts[i] += other.counts[i];
}

double StarMeter::density() const { return static_cast<double>(bright_stars) / (4.0 * PI); }

}  // namespace orvessa
