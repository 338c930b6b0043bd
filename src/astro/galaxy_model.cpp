#include "astro/galaxy_model.h"

#include <algorithm>
#include <cmath>

namespace orvessa {

namespace {

double smoothstep(double e0, double e1, double v) {
  const double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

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

double bubble_radius(double density, double star_count) {
  const double r = std::pow(star_count / (std::fmax(density, 1e-7) * 4.1887902047863905), 0.3333333333333333);
  return std::min(std::max(r, 12.0), 320.0);
}

}  // namespace orvessa
