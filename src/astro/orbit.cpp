#include "astro/orbit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/lunar_series.h"
#include "astro/physical_constants.h"

namespace orvessa {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

Vec3d kepler_orbit_position(const BodyRecord& body, double t) {
  const OrbitElements& o = *body.orbit;
  double m = std::fmod(TWO_PI * t / o.period_s + o.mean_anomaly_rad, TWO_PI);
  if (m < 0.0) m += TWO_PI;
  return kepler_position(o, m);
}

}  // namespace

double solve_kepler(double e, double m) {
  // Starting at pi keeps Newton from overshooting on near-parabolic orbits.
  double E = e < 0.8 ? m : std::numbers::pi;
  for (int i = 0; i < KEPLER_MAX_STEPS; ++i) {
    const double step = (E - e * std::sin(E) - m) / (1.0 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) < KEPLER_TOLERANCE) break;
  }
  return E;
}

Vec3d kepler_position(const OrbitElements& o, double mean_anomaly) {
  return orbit_point(o, solve_kepler(o.eccentricity, mean_anomaly));
}

Vec3d orbit_point(const OrbitElements& o, double E) {
  const double e = o.eccentricity;
  const double a = o.semi_major_axis_m;
  // In the orbit plane, periapsis along x'.
  const double xp = a * (std::cos(E) - e);
  const double yp = a * std::sqrt(1.0 - e * e) * std::sin(E);
  // Node, inclination, periapsis: into the reference axes.
  const double cn = std::cos(o.node_rad), sn = std::sin(o.node_rad);
  const double cw = std::cos(o.periapsis_arg_rad), sw = std::sin(o.periapsis_arg_rad);
  const double ci = std::cos(o.inclination_rad), si = std::sin(o.inclination_rad);
  const Vec3d r = {
      (cn * cw - sn * sw * ci) * xp + (-cn * sw - sn * cw * ci) * yp,
      (sn * cw + cn * sw * ci) * xp + (-sn * sw + cn * cw * ci) * yp,
      sw * si * xp + cw * si * yp,
  };
  return mat_mul(o.frame, r);
}

Vec3d orbit_position(const BodyRecord& body, double t) {
  switch (body.motion.kind) {
    case MotionKind::Kepler:
      return body.orbit ? kepler_orbit_position(body, t) : Vec3d{};
    case MotionKind::Lunar:
      return lunar_position(t);
    case MotionKind::Line:
      return vadd(body.motion.line_origin, vscale(body.motion.line_velocity, t - body.motion.line_epoch));
    case MotionKind::L2: {
      if (!body.orbit) return Vec3d{};
      const Vec3d p = kepler_orbit_position(body, t);
      return vscale(p, L2_EXTRA_DISTANCE_M / std::max(vlength(p), 1.0) + 1.0);
    }
  }
  return Vec3d{};
}

std::vector<Vec3d> system_body_positions(std::span<const BodyRecord> bodies, double t) {
  std::vector<Vec3d> positions(bodies.size());
  for (size_t i = 0; i < bodies.size(); ++i) {
    const auto& parent = bodies[i].parent;
    // The builders never make a parent at or after its child; such a body
    // would be placed from a position not yet computed, so it stays put.
    if (!parent || *parent >= i) continue;
    positions[i] = vadd(positions[*parent], orbit_position(bodies[i], t));
  }
  return positions;
}

Vec3d body_position(std::span<const BodyRecord> bodies, size_t index, double t) {
  // The chain up to the root, or to a parent at or after its child, where
  // `system_body_positions` leaves that body at the root; summed from the top
  // down as that function sums, so both give the same bits.
  std::vector<size_t> chain;
  for (size_t i = index; i < bodies.size();) {
    const auto& parent = bodies[i].parent;
    if (!parent || *parent >= i) break;
    chain.push_back(i);
    i = *parent;
  }
  Vec3d p{};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = vadd(p, orbit_position(bodies[*it], t));
  return p;
}

BodyAxes body_orientation(const BodyRecord& body, double t) {
  const Vec3d p = vnormalise_or_zero(body.pole);
  const Vec3d a = fallback_axis(p);
  Vec3d r{};
  double th = 0.0;
  if (body.iau_rotation) {
    const IauRotation& rot = *body.iau_rotation;
    // The ascending node of the body's equator on the J2000 equator.
    r = equatorial_to_galactic(equatorial_direction((rot.pole_ra_deg + 90.0) * DEGREE_RAD, 0.0));
    // Reduced to one turn first: W grows by 361 degrees a day for the Earth.
    th = std::fmod(rot.w0_deg + rot.rate_deg_per_day * t / SECONDS_PER_DAY, 360.0) * DEGREE_RAD;
  } else {
    r = vnormalise_or_zero(vcross(p, a));
    th = body.rotation_phase_rad;
    if (body.rotation_period_s != 0.0) th += 2.0 * std::numbers::pi * t / body.rotation_period_s;
  }
  r = vsub(r, vscale(p, vdot(r, p)));
  if (vlength_sq(r) < 1e-20) r = vcross(p, a);
  r = vnormalise_or_zero(r);
  Vec3d m = vadd(vscale(r, std::cos(th)), vscale(vcross(p, r), std::sin(th)));
  if (body.tidally_locked && body.parent) {
    Vec3d q = vscale(orbit_position(body, t), -1.0);
    q = vsub(q, vscale(p, vdot(q, p)));
    if (vlength_sq(q) > 0.0) m = vnormalise_or_zero(q);
  }
  return {m, p, vcross(m, p)};
}

}  // namespace orvessa
