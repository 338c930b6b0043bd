/*
 * Evaluates a closed-form galaxy density at a point and integrates it along 26 rays to find how
 * bright the diffuse sky is from a given place. sky_level sends each ray through march, which
 * steps outward and asks stars_and_dust for light and absorption; that in turn calls galaxy_sample
 * and arm_strength, so sky and point density share one formula. sky_hold and bubble_radius are
 * separate conversions of a mean radiance and of a density. The one piece of state is the ray
 * table, built on first use and constant afterwards.
 */
#include "astro/galaxy_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvessa {

namespace {

// The edges may be given in falling order, which turns the ramp round: with 55000 and 44000, v =
// 49500 gives t = 0.5, and v below 44000 gives 1.
double smoothstep(double e0, double e1, double v) {
  const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Stellar density and dust at p, as the face shader has them without detail.
std::pair<double, double> stars_and_dust(double x, double y, double z) {
  const double r = std::sqrt(x * x + z * z);
  const double flare = 1.0 + r / 30000.0;
  // The same 13-degree pitch as ARM_PITCH_K, so the dust lanes wind in step with the arms.
  const double k = 1.0 / std::tan(0.226893);
  const double phase = std::atan2(z, x) - std::log(std::max(r, 1500.0) / 4000.0) * k + 0.9;
  const double fade = smoothstep(3500.0, 9000.0, r);
  const double arm = arm_strength(x, z);
  // The 0.35 sets each lane's peak beside its arm's crest: the main arm peaks at phase 0, its lane
  // at phase 0.175. The high powers keep the lanes narrower than the arms.
  const double lane = std::max(std::pow(0.5 + 0.5 * std::cos(2.0 * phase - 0.35), 14.0),
                               0.6 * std::pow(0.5 + 0.5 * std::cos(2.0 * phase + 1.9 - 0.35), 18.0)) * fade;
  const double cutoff = 1.0 - smoothstep(44000.0, 55000.0, r);
  const double dz = y / (330.0 * flare);
  double dust = std::exp(-r / 16000.0) * std::exp(-dz * dz) * (0.15 + 1.2 * lane + 0.4 * arm) * cutoff;
  // The disc's dust is cleared inside 1800 ly and a compact central layer, half as thick, takes
  // its place.
  dust = dust * smoothstep(1800.0, 5000.0, r) + 0.15 * std::exp(-r / 1500.0) * std::exp(-4.0 * dz * dz);
  return {galaxy_sample(x, y, z).density, dust};
}

// The face shader's red channel along one ray (old-star colour 1), 48 steps.
double march(const Vec3d& camera_ly, double near_radius, const Vec3d& d) {
  const double ox = camera_ly[0], oy = camera_ly[1], oz = camera_ly[2];
  const double b = ox * d[0] + oy * d[1] + oz * d[2];
  // Discriminant of the ray against a 58000 ly sphere; the quadratic has no leading factor because
  // d must be a unit vector.
  const double h = b * b - (ox * ox + oy * oy + oz * oz - 58000.0 * 58000.0);
  if (h < 0.0) return 0.0;
  double t0 = std::max(-b - std::sqrt(h), 0.0), t1 = -b + std::sqrt(h);
  // Narrows the span to the slab within 9000 ly of the plane. A ray almost parallel to it skips
  // the division and counts only if it starts inside.
  if (std::fabs(d[1]) > 1e-6) {
    const double ta = (9000.0 - oy) / d[1], tb = (-9000.0 - oy) / d[1];
    t0 = std::max(t0, std::min(ta, tb));
    t1 = std::min(t1, std::max(ta, tb));
  } else if (std::fabs(oy) > 9000.0) {
    return 0.0;
  }
  // The start must be above zero because the steps below grow by a ratio of t1 to t_min.
  const double t_min = std::max(t0, 2.0);
  if (t1 <= t_min) return 0.0;
  constexpr int STEPS = 48;
  double col = 0.0, trans = 1.0, t_prev = t_min;
  for (int i = 0; i < STEPS && trans >= 0.002; ++i) {
    // Geometric steps put detail near the camera: from 2 to 58000 ly each distance is about 1.24
    // times the last.
    const double t = t_min * std::pow(t1 / t_min, (i + 0.5) / STEPS);
    const double dt = t - t_prev;
    t_prev = t;
    const auto [stars, dust] = stars_and_dust(ox + d[0] * t, oy + d[1] * t, oz + d[2] * t);
    const double near = smoothstep(0.6 * near_radius, 1.1 * near_radius, t);
    const double tau = 0.78 * dust * dt * 0.012;
    // The fraction is the mean transmission across a step that dims its own light. It tends to 1
    // as tau goes to 0, and the branch avoids 0 / 0 where there is no dust.
    col += trans * stars * near * dt * (tau > 1e-5 ? (1.0 - std::exp(-tau)) / tau : 1.0);
    trans *= std::exp(-tau);
  }
  return col;
}

}  // namespace

// Doubling the phase gives each family two opposite arms, and the powers sharpen their crests.
double arm_strength(double x, double z) {
  const double r = std::sqrt(x * x + z * z);
  const double phi = std::atan2(z, x);
  // Inside 1500 ly the winding term is held constant: the arms fade out there anyway.
  const double phase = phi + ARM_PHASE0 - ARM_PITCH_K * std::log(std::max(r, 1500.0) / 4000.0);
  const double a_main = std::pow(0.5 + 0.5 * std::cos(2.0 * phase), 5.0);
  const double a_second = 0.55 * std::pow(0.5 + 0.5 * std::cos(2.0 * phase + 1.9), 8.0);
  // fmax keeps a_main when a_second is not a number.
  return std::fmax(a_main, a_second) * smoothstep(3500.0, 9000.0, r);
}

// Only the disc is cut off at the edge; bar, bulge and halo fade by themselves. At the centre the
// arm term is 0, so the density is 0.1 * (4 + 10 + 0.2 + 0.0005) = 1.42005.
GalaxySample galaxy_sample(double x, double y, double z) {
  const double r = std::sqrt(x * x + z * z);
  const double arm = arm_strength(x, z);
  const double disc = std::exp(-r / 9000.0) * std::exp(-std::abs(y) / (1000.0 * (1.0 + r / 30000.0)));
  const double cutoff = smoothstep(55000.0, 44000.0, r);  // 1 - S(44000, 55000, R)
  const double u = x * BAR_COS + z * BAR_SIN;
  const double v = z * BAR_COS - x * BAR_SIN;
  const double bu = u / 9000.0, bv = v / 2800.0, by = y / 900.0;
  const double bar = std::exp(-(bu * bu + bv * bv + by * by));
  const double bulge = std::exp(-std::sqrt(r * r + (1.7 * y) * (1.7 * y)) / 2300.0);
  const double halo = std::exp(-std::sqrt(r * r + y * y) / 15000.0);
  const double density = 0.1 * (4.0 * bar + 10.0 * bulge + disc * (0.2 + 1.7 * arm) * cutoff + 0.0005 * halo);
  return {density, arm};
}

// Solves count = density * 4/3 pi r^3 for r: 1000 stars at 0.001 per cubic light-year give about
// 62 ly.
double bubble_radius(double density, double star_count) {
  const double r = std::pow(star_count / (std::fmax(density, 1e-7) * 4.1887902047863905), 0.3333333333333333);
  return std::min(std::max(r, 12.0), 320.0);
}

const std::array<Vec3d, SKY_LEVEL_RAYS>& sky_level_directions() {
  static const std::array<Vec3d, SKY_LEVEL_RAYS> directions = [] {
    std::array<Vec3d, SKY_LEVEL_RAYS> out{};
    size_t count = 0;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const double n = std::sqrt(double(i * i + j * j + k * k));
          out[count++] = {i / n, j / n, k / n};
        }
    return out;
  }();
  return directions;
}

// All rays weigh equally in the mean, and radiance[i] belongs to direction i.
SkyLevel sky_level(const Vec3d& camera_ly, double near_radius) {
  SkyLevel level;
  const std::array<Vec3d, SKY_LEVEL_RAYS>& directions = sky_level_directions();
  for (size_t i = 0; i < SKY_LEVEL_RAYS; ++i) {
    const double v = march(camera_ly, near_radius, directions[i]);
    level.radiance[i] = v;
    level.brightest = std::max(level.brightest, v);
    level.mean += v;
  }
  level.mean /= SKY_LEVEL_RAYS;
  return level;
}

// A mean of 4 gives 0.25, which brings the product back to the ceiling; a zero or NaN mean gives
// 1.
double sky_hold(double mean) { return mean > SKY_CEILING ? SKY_CEILING / mean : 1.0; }

}  // namespace orvessa
