#include "sim/autopilot.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "sim/achievement_triggers.h"
#include "sim/star_set.h"
#include "sim/targets.h"

namespace orvessa {

namespace {

// 6 t^5 - 15 t^4 + 10 t^3: starts and stops with zero speed and acceleration.
double smoother_step(double t) { return t * t * t * (t * (6.0 * t - 15.0) + 10.0); }

struct Destination {
  Target target;
  TargetPosition where;
  double multiple = ARRIVAL_RADII_BODY;  // arrival distance in target radii
  double ring_outer_m = 0.0;             // 0: no ring
};

// Steps 1 to 3 of a trip: where it goes. May make another system active.
std::optional<Destination> resolve_destination(Sim& sim, Target target) {
  if (const auto* body = std::get_if<BodyTarget>(&target); body && body->index == 0)
    target = StarTarget{body->host};  // the root of a system is its star

  if (const auto* body = std::get_if<BodyTarget>(&target); body && (!sim.system || sim.system->host != body->host)) {
    const std::optional<StarRecord> host = lookup_star(sim, body->host);
    if (!host) {
      sim.status.show("Host star not available - wait for the catalogue to load");
      return std::nullopt;
    }
    StarSystem system = instantiate_system_at(*host, sim.time);
    if (body->index >= system.bodies.size()) {
      sim.status.show("Planet is no longer available in this catalogue");
      return std::nullopt;
    }
    sim.system = std::move(system);
  }

  const std::optional<TargetPosition> where = target_position(sim, target);
  if (!where) {
    sim.status.show("Target not reachable");
    return std::nullopt;
  }
  Destination d{target, *where};
  if (const auto* star = std::get_if<StarTarget>(&target)) {
    const std::optional<StarRecord> record = lookup_star(sim, star->star);
    d.multiple = record && record->kind == StarKind::BlackHole ? ARRIVAL_RADII_BLACK_HOLE : ARRIVAL_RADII_STAR;
  } else if (std::holds_alternative<DeepSkyTarget>(target)) {
    d.multiple = ARRIVAL_RADII_DEEP_SKY;
  } else {
    // target_position found it, so it is a body of the active system.
    const BodyRecord& body = sim.system->bodies[std::get<BodyTarget>(target).index];
    if (body.appearance.ring) d.ring_outer_m = body.appearance.ring->outer_radius_m;
  }
  return d;
}

// Close enough that the target nearly fills the narrower field of view, but
// never closer than the multiple of its radius (or a ring's reach).
double arrival_distance(const Sim& sim, const Destination& d) {
  const double r = d.where.radius_m;
  double base = d.multiple * r;
  double extent = r;
  if (d.ring_outer_m > 0.0) {
    base = std::max(base, 2.2 * d.ring_outer_m);
    extent = std::max(r, d.ring_outer_m);
  }
  const double half_fov = sim.fov / 2.0;
  // fmin and fmax take the number when the other side is not one.
  double a = std::fmin(half_fov, std::atan(std::tan(half_fov) * sim.viewport[0] / std::max(sim.viewport[1], 1.0)));
  a = std::clamp(a, 0.02, 1.4);
  const double arrival = std::fmax(base, 1.15 * extent / std::sin(a));
  // A target without a radius would put ln 0 into the distance curve and the
  // camera at NaN: the trip stops a metre short, as it starts at least a metre out.
  return std::fmax(arrival, 1.0);
}

// The point of a trip `distance` metres from its target.
CellPos trip_point(const AutopilotState& ap, const TargetPosition& where, double distance) {
  CellPos at = where.position;
  add_metres(at, vscale(ap.direction, distance));
  return at;
}

}  // namespace

void go_to_target(Sim& sim, const Target& requested) {
  const std::optional<Destination> destination = resolve_destination(sim, requested);
  if (!destination) return;
  const double arrival = arrival_distance(sim, *destination);

  const Vec3d offset = position_delta(sim.camera, destination->where.position);
  const double d = vlength(offset);
  const Vec3d direction =
      d * d > 1e-12 ? vscale(offset, 1.0 / d) : quat_rotate(sim.orientation, {0.0, 0.0, 1.0});
  const double duration =
      std::clamp(std::log10(std::max(std::max(d, 1.0) / arrival, 1.0)) * 0.9 + 1.5, 2.0, 14.0) /
      sim.settings.autopilot_speed;

  AutopilotState& ap = sim.autopilot;
  ap.target = destination->target;
  ap.elapsed = 0.0;
  ap.duration = duration;
  ap.start_distance = std::max(d, 1.0);
  ap.arrival_distance = arrival;
  ap.direction = direction;
  ap.start_orientation = sim.orientation;

  sim.follow_target.reset();
  sim.follow_anchor.reset();
  sim.velocity = {};
  sim.pending_zoom = 0.0;
  sim.selection = destination->target;
  sim.status.show(fmt::format("Autopilot: flying to {}", target_name(sim, destination->target)));
}

void fly_autopilot(Sim& sim, double seconds) {
  AutopilotState& ap = sim.autopilot;
  if (!ap.target) return;
  ap.elapsed += seconds;
  const std::optional<TargetPosition> where = target_position(sim, *ap.target);
  if (!where) {
    ap.target.reset();
    return;
  }

  const double t = ap.duration > 0.0 ? std::clamp(ap.elapsed / ap.duration, 0.0, 1.0) : 1.0;
  const double log_start = std::log(ap.start_distance);
  const double distance =
      std::exp(log_start + (std::log(ap.arrival_distance) - log_start) * smoother_step(t));
  const CellPos before = sim.camera;
  sim.camera = trip_point(ap, *where, distance);
  // The trip sets the place, not a velocity: the speed shown is how far the
  // camera went this frame.
  if (seconds > 0.0) sim.speed = vlength(position_delta(sim.camera, before)) / seconds;

  // The view has turned after 30 % of the trip, and never in under 0.8 s.
  const double u = std::clamp(ap.elapsed / std::max(0.3 * ap.duration, 0.8), 0.0, 1.0);
  const Quat goal = rotation_between(vscale(ap.direction, -1.0), rotate_axis(ap.start_orientation));
  sim.orientation = quat_slerp(ap.start_orientation, goal, smoother_step(u));
  sim.velocity = {};

  if (ap.elapsed < ap.duration) return;
  const Target arrived = *ap.target;
  ap.target.reset();
  if (std::holds_alternative<BodyTarget>(arrived)) {
    // Anchored at this frame's position, so following starts without a jump.
    sim.follow_target = arrived;
    sim.follow_anchor = where->position;
  }
  achievements_on_arrival(sim, arrived);
}

std::optional<CellPos> trip_end(const Sim& sim) {
  const AutopilotState& ap = sim.autopilot;
  if (!ap.target) return std::nullopt;
  const std::optional<TargetPosition> where = target_position(sim, *ap.target);
  if (!where) return std::nullopt;
  return trip_point(ap, *where, ap.arrival_distance);
}

}  // namespace orvessa
