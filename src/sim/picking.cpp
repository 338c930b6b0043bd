/*
 * Finds what lies under the pointer and acts on a click. The pointer becomes a ray and an angular
 * pixel size; passes over bodies, stars and deep-sky objects compare the ray's angle to each
 * candidate with a tolerance and keep the lowest score. The first pass with a hit decides, so
 * scores are never weighed between passes. A click then changes the selection or goes to the
 * target.
 */
#include "sim/picking.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/catalogue_state.h"
#include "data/dso.h"
#include "sim/autopilot.h"
#include "sim/camera_queries.h"

namespace orvessa {

namespace {

constexpr double BODY_TOLERANCE_PX = 12.0;
constexpr double STAR_TOLERANCE_PX = 10.0;
constexpr double DEEP_SKY_TOLERANCE_PX = 8.0;
constexpr double DEEP_SKY_MIN_RADIUS_PX = 2.0;   // smaller ones need to be bright
constexpr double DEEP_SKY_FAINT_MAGNITUDE = 9.0;

// The angle between the ray and the direction `v` (of length `length`).
double angle_to(const Vec3d& v, double length, const Vec3d& ray) {
  return std::acos(std::clamp(vdot(vscale(v, 1.0 / length), ray), -1.0, 1.0));
}

std::optional<Target> pick_body(const Sim& sim, const PickRay& ray) {
  if (!sim.system) return std::nullopt;
  const StarSystem& system = *sim.system;
  const Vec3d c = position_delta(sim.camera, system.origin);
  const size_t n = std::min(system.bodies.size(), system.positions.size());
  std::optional<size_t> best;
  double best_score = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Vec3d v = vsub(system.positions[i], c);
    const double length = vlength(v);
    // From inside a body the ratio exceeds 1; capped, the angular radius is 90 degrees.
    const double angular_radius = std::asin(std::min(system.bodies[i].radius_m / length, 1.0));
    const double tolerance = std::fmax(angular_radius, BODY_TOLERANCE_PX * ray.pixel);
    const double angle = angle_to(v, length, ray.direction);
    // Written so that a NaN angle, from a body exactly at the camera, is rejected.
    if (!(angle < tolerance)) continue;
    // The offset counts relative to the tolerance, so a small body can be picked in front of a
    // large one: 3 of 12 pixels scores 0.125 and beats 60 of 100 pixels at 0.3.
    const double score = 0.5 * angle / tolerance;
    if (!best || score < best_score) {
      best = i;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  if (*best == 0) return StarTarget{system.host};  // the root is its star
  return BodyTarget{system.host, *best};
}

std::optional<Target> pick_star(const Sim& sim, const PickRay& ray) {
  const StarList& stars = *sim.resolved_stars;
  const Vec3d camera = camera_position_ly(sim);
  const double limit = STAR_TOLERANCE_PX * ray.pixel;
  // A cheap test without a root or an arc cosine throws out nearly every
  // star; it is a little wider than the limit, which the exact angle decides.
  const double widened = limit * (1.0 + 1e-6) + 1e-12;
  // The squared comparison below holds only for angles under 90 degrees; with a wider limit every
  // star takes the exact test.
  const bool prefilter = widened < std::numbers::pi / 2.0;
  const double cos_widened = std::cos(widened);
  const double cos_widened_sq = cos_widened * cos_widened;
  const StarRecord* best = nullptr;
  double best_score = 0.0;
  for (const StarRecord& star : stars) {
    const Vec3d v = vsub(star.position, camera);
    const double length_sq = vlength_sq(v);
    if (prefilter) {
      // One well-predicted branch: nearly every star fails both tests together.
      const double along = vdot(v, ray.direction);
      // Squaring loses the sign, so `along > 0` is what rejects stars behind the camera.
      if (!((along > 0.0) & (along * along >= cos_widened_sq * length_sq))) continue;
    }
    const double length = std::sqrt(length_sq);
    if (length < 1e-9) continue;
    const double angle = angle_to(v, length, ray.direction);
    if (angle > limit) continue;
    const double flux = star.visual_luminosity / length_sq;
    if (!(flux > 0.0)) continue;
    // Magnitudes brighter than 8, as the star shader's brightness with its limit fixed at 8.
    const double m = 2.5 * std::log10(flux / 0.064) + 8.0;
    if (!(m > 0.0)) continue;
    const double b = (std::pow(10.0, 0.24 * m) - 1.0) * 0.06;
    // b reaches 0.01 at an m of about 0.28, so a star of visual luminosity 1 can be picked out to
    // about 138 light-years.
    if (!(b >= 0.01)) continue;
    // Brightness makes up for distance from the pointer: m = 8 gives b of about 4.9 and a bonus of
    // 0.27, worth 2.7 of the 10 pixels.
    const double score = -0.15 * std::log1p(b) + angle / limit;
    if (!best || score < best_score) {
      best = &star;
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return StarTarget{best->id};
}

std::optional<Target> pick_deep_sky(const Sim& sim, const PickRay& ray) {
  if (!sim.settings.deep_sky) return std::nullopt;
  const std::shared_ptr<const DsoCatalogue> catalogue = dso_catalogue();
  if (!catalogue) return std::nullopt;
  const Vec3d camera = camera_position_ly(sim);
  std::optional<uint32_t> best;
  double best_score = 0.0;
  for (size_t i = 0; i < catalogue->objects.size(); ++i) {
    const DsoObject& object = catalogue->objects[i];
    const Vec3d v = vsub(object.position, camera);
    const double d = std::max(vlength(v), 1e-9);
    const double a = std::atan(object.radius / d);
    if (a / ray.pixel < DEEP_SKY_MIN_RADIUS_PX && object.magnitude > DEEP_SKY_FAINT_MAGNITUDE) continue;
    const double tolerance = std::fmax(0.8 * a, DEEP_SKY_TOLERANCE_PX * ray.pixel);
    const double angle = angle_to(v, d, ray.direction);
    if (!(angle < tolerance)) continue;
    // Five magnitudes weigh as much as a tenth of the tolerance.
    const double score = 0.02 * object.magnitude + angle / tolerance;
    if (!best || score < best_score) {
      best = static_cast<uint32_t>(i);
      best_score = score;
    }
  }
  if (!best) return std::nullopt;
  return DeepSkyTarget{*best};
}

}  // namespace

PickRay pick_ray(const Sim& sim, std::array<double, 2> pointer) {
  const double w = sim.viewport[0];
  const double h = sim.viewport[1];
  const double t = std::tan(sim.fov / 2.0);
  const double x = (2.0 * pointer[0] / w - 1.0) * t * w / h;
  const double y = (1.0 - 2.0 * pointer[1] / h) * t;
  // 2 t / h is the size of one pixel at unit distance, used as an angle: 0.002 radians for a 90
  // degree field over 1000 rows.
  return {vnormalise_or_zero(quat_rotate(sim.orientation, {x, y, -1.0})), 2.0 * t / h};
}

std::optional<Target> pick_target(const Sim& sim, std::array<double, 2> pointer) {
  const PickRay ray = pick_ray(sim, pointer);
  if (std::optional<Target> body = pick_body(sim, ray)) return body;
  if (std::optional<Target> star = pick_star(sim, ray)) return star;
  return pick_deep_sky(sim, ray);
}

void handle_pick(Sim& sim, std::array<double, 2> pointer, bool double_click) {
  const std::optional<Target> pick = pick_target(sim, pointer);
  if (!pick) {
    if (!double_click) sim.selection.reset();
    return;
  }
  // A double click travels only to what is already selected; on something else it selects, like a
  // single click.
  if (double_click && sim.selection == pick) go_to_target(sim, *pick);
  else sim.selection = pick;
}

}  // namespace orvessa
