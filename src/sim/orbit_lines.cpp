#include "sim/orbit_lines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "astro/orbit.h"

namespace orvessa {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

constexpr Rgb MARKED_COLOUR = {1.0f, 0.75f, 0.3f};
constexpr Rgb PLANET_COLOUR = {0.25f, 0.5f, 1.0f};
constexpr Rgb MOON_COLOUR = {0.55f, 0.55f, 0.7f};

// t^2 (3 - 2 t) with t clamped to [0, 1]; a NaN counts as 0.
double smooth01(double t) {
  t = t > 0.0 ? std::min(t, 1.0) : 0.0;
  return t * t * (3.0 - 2.0 * t);
}

bool targets_body(const std::optional<Target>& t, const ObjectId& host, size_t index) {
  const BodyTarget* b = t ? std::get_if<BodyTarget>(&*t) : nullptr;
  return b && b->host == host && b->index == index;
}

// The eccentric anomaly of the body now: always 30 Newton steps.
double current_eccentric_anomaly(const OrbitElements& o, double time) {
  double m = std::fmod(TAU * time / o.period_s + o.mean_anomaly_rad, TAU);
  if (m < 0.0) m += TAU;
  const double e = o.eccentricity;
  double E = e < 0.8 ? m : std::numbers::pi;
  for (int i = 0; i < 30; ++i) E -= (E - e * std::sin(E) - m) / (1.0 - e * std::cos(E));
  return E;
}

// Moves the end of segment (a, b) that lies behind the camera (depth along
// `forward` 0 or less), when the other end is in front, to where the segment
// seen from the camera leaves the cone of half-angle atan(`reach`) about the
// view axis: off the image, yet not so far out that the rasteriser's guard
// band drops the line (a cut just in front of the camera would project
// thousands of screens away).
void cut_at_camera_plane(Vec3d& a, Vec3d& b, const Vec3d& forward, double reach) {
  const double da = vdot(a, forward), db = vdot(b, forward);
  if ((da > 0.0) == (db > 0.0)) return;
  Vec3d& behind = da > 0.0 ? b : a;
  const Vec3d front = da > 0.0 ? a : b;
  const double df = std::max(da, db), dk = std::min(da, db);
  // From the point c where the segment meets the camera plane to the front
  // end, u in [0, 1]: the depth is u df, the part across the axis lc + u d.
  const Vec3d c = vadd(behind, vscale(vsub(front, behind), -dk / (df - dk)));
  const Vec3d lc = vsub(c, vscale(forward, vdot(c, forward)));
  const Vec3d d = vsub(vsub(front, vscale(forward, df)), lc);
  // |lc + u d| = reach u df: the first u where the segment comes inside the
  // cone. With none, all of it is outside and it shrinks to its front end.
  const double qa = vdot(d, d) - reach * reach * df * df, qb = 2.0 * vdot(lc, d), qc = vdot(lc, lc);
  double u = 1.0;
  auto take = [&u](double root) {
    if (root > 0.0 && root < u) u = root;
  };
  const double disc = qb * qb - 4.0 * qa * qc;
  if (qa == 0.0) {
    if (qb != 0.0) take(-qc / qb);
  } else if (disc >= 0.0) {
    const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
    take(q / qa);
    if (q != 0.0) take(qc / q);
  }
  behind = vadd(c, vscale(vsub(front, c), u));
}

render::Vec4f vertex(const Vec3d& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]), 1.0f};
}

}  // namespace

void build_orbit_lines(Sim& sim) {
  if (!sim.system) return;
  const StarSystem& s = *sim.system;
  const size_t count = std::min(s.bodies.size(), s.positions.size());
  const Vec3d camera = position_delta(sim.camera, s.origin);
  const Vec3d forward = quat_rotate(sim.orientation, {0.0, 0.0, -1.0});
  // Twice the view's half-diagonal as a tangent: cut ends land this far out.
  const double aspect = sim.viewport[0] / sim.viewport[1];
  const double reach = 2.0 * std::tan(sim.fov / 2.0) * std::sqrt(1.0 + aspect * aspect);
  auto marked = [&](size_t j) {
    return targets_body(sim.selection, s.host, j) || targets_body(sim.follow_target, s.host, j);
  };

  // The body the camera has approached, in radii; orbits of others fade near it.
  std::optional<size_t> approached;
  double best = 0.0;
  for (size_t j = 1; j < count; ++j) {
    const double d = vlength(vsub(s.positions[j], camera)) / std::max(s.bodies[j].radius_m, 1.0);
    if (!approached || d < best) {
      approached = j;
      best = d;
    }
  }
  double fade = 1.0;
  if (approached) {
    const double ra = s.bodies[*approached].radius_m;
    const double da = vlength(vsub(s.positions[*approached], camera));
    fade = smooth01((da - 40.0 * ra) / (400.0 * ra - 40.0 * ra));
  }

  thread_local std::vector<Vec3d> points;
  for (size_t j = 0; j < count; ++j) {
    const BodyRecord& body = s.bodies[j];
    if (!body.orbit || !body.parent || *body.parent >= count || body.motion.kind != MotionKind::Kepler) continue;
    const bool is_marked = marked(j);
    if (is_body_kind_word(body.kind_or_note) && !is_marked && body.name != "Pluto") continue;

    const OrbitElements& o = *body.orbit;
    const Vec3d& parent = s.positions[*body.parent];
    const double q = o.semi_major_axis_m / std::max(vlength(vsub(parent, camera)), 1.0);
    if (q < 0.004) continue;
    double w = std::clamp((q - 0.004) * 25.0, 0.0, 1.0);
    const bool near_approach = !approached || j == *approached || *body.parent == *approached;
    if (!is_marked && !near_approach) w *= fade;
    const double r = body.radius_m;
    w *= smooth01((vlength(vsub(s.positions[j], camera)) - 2.0 * r) / (30.0 * r - 2.0 * r));
    if (!(w > 0.01)) continue;
    if (!is_marked && !body.kind_or_note.empty()) w *= 0.45;

    const Rgb& rgb = is_marked ? MARKED_COLOUR : *body.parent == 0 ? PLANET_COLOUR : MOON_COLOUR;
    const float alpha = static_cast<float>(0.3 * w);
    const render::Vec4f colour = {rgb[0] * alpha, rgb[1] * alpha, rgb[2] * alpha, alpha};

    const double e = o.eccentricity;
    const double e_now = current_eccentric_anomaly(o, sim.time);
    const int n = e > 0.5 ? 720 : 180;
    points.clear();
    for (int k = 0; k <= n; ++k) {
      // The point of mean anomaly E_k - e sin E_k, found without solving back for E_k.
      const Vec3d at = orbit_point(o, e_now + TAU * k / n);
      points.push_back(vscale(vsub(vadd(parent, at), camera), 1.0 / AU_M));
    }
    for (int k = 1; k <= n; ++k) {
      Vec3d a = points[k - 1], b = points[k];
      cut_at_camera_plane(a, b, forward, reach);
      sim.line_vertices.push_back({vertex(a), colour});
      sim.line_vertices.push_back({vertex(b), colour});
    }
  }
}

}  // namespace orvessa
