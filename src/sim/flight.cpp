/*
 * Turns one frame's input into camera motion. gate_flight_input first strips what an open panel or
 * the pointer over the interface should swallow; apply_flight_input then rides with the followed
 * object, turns, pans, orbits, zooms and flies, in that order, and keep_camera_in_bounds checks
 * the result. Manual input cancels the autopilot, and some kinds also end following. Zoom and
 * velocity carry over between frames in the simulation state, so an input that takes control must
 * clear them.
 */
#include "sim/flight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/camera_queries.h"
#include "sim/commands.h"
#include "sim/targets.h"

namespace orvessa {

namespace {

void end_trip(Sim& sim) {
  sim.autopilot.target.reset();
  sim.home_pending = false;
}

void end_following(Sim& sim) {
  sim.follow_target.reset();
  sim.follow_anchor.reset();
}

bool nonzero(const std::array<double, 2>& d) { return d[0] != 0.0 || d[1] != 0.0; }

// The selection when there is one, else the followed object.
const std::optional<Target>& pivot_candidate(const Sim& sim) {
  // Both branches are members of sim, so the reference stays valid and follows later changes; a
  // caller that needs a snapshot has to copy it.
  return sim.selection ? sim.selection : sim.follow_target;
}

}  // namespace

FrameInput gate_flight_input(Sim& sim, const FrameInput& input) {
  const bool panel_open = sim.menu_open || sim.search_text || sim.workspace_open || sim.workbench_open;
  FrameInput gated = input;
  // The pointer over the interface blocks only mouse input, so keys still fly the camera. An open
  // panel blocks both and also stops the drift left in the velocity.
  if (panel_open || sim.pointer_over_ui) {
    sim.pending_zoom = 0.0;
    gated.look_delta = {};
    gated.orbit_delta = {};
    gated.pan_delta = {};
    gated.wheel = 0.0;
  }
  if (panel_open) {
    sim.velocity = {};
    gated.forward = gated.right = gated.up = gated.roll = 0.0;
  }
  return gated;
}

void apply_flight_input(Sim& sim, const FrameInput& in, double dt) {
  const CellPos start = sim.camera;
  const Settings& settings = sim.settings;

  // A Home command waits for the autopilot to finish.
  if (sim.home_pending && !sim.autopilot.target) {
    // Cleared before the command runs, so a Home that finds no target is not tried again on each
    // frame.
    sim.home_pending = false;
    handle_command_key(sim, Command::Home, false, {0.0, 0.0});
  }

  // Ride with the followed object; its first resolving frame only sets the anchor.
  if (sim.follow_target) {
    if (const std::optional<TargetPosition> tp = target_position(sim, *sim.follow_target)) {
      // Adding the object's movement since the last frame keeps the camera's offset from it: if it
      // moved 500 m, so does the camera.
      if (sim.follow_anchor) add_metres(sim.camera, position_delta(tp->position, *sim.follow_anchor));
      sim.follow_anchor = tp->position;
    } else {
      end_following(sim);
    }
  }

  // The rest of a zoom belongs to the object it was aimed at and must not carry on toward another.
  if (sim.pivot_target != pivot_candidate(sim)) sim.pending_zoom = 0.0;

  // Scaling by the field of view keeps the feel the same when zoomed in: at sensitivity 1, 60
  // degrees gives 0.0022 rad per pixel and 30 degrees gives 0.0011.
  const double k = sim.fov / (std::numbers::pi / 3.0) * 0.0022 * settings.mouse_sensitivity;  // rad per pixel
  const double ysign = settings.invert_y ? -1.0 : 1.0;

  const bool thrust = in.forward * in.forward + in.right * in.right + in.up * in.up > 0.0;
  const bool orbit = nonzero(in.orbit_delta);
  const bool pan = nonzero(in.pan_delta);
  const bool look = nonzero(in.look_delta);
  // Thrust and panning end following because they move the camera away on purpose; orbiting alone
  // keeps it.
  if (thrust) {
    end_trip(sim);
    sim.pending_zoom = 0.0;
    end_following(sim);
    if (orbit || pan) sim.velocity = {};
  } else if (orbit || pan) {
    end_trip(sim);
    sim.pending_zoom = 0.0;
    sim.velocity = {};
    if (pan) end_following(sim);
  }
  if (look || in.roll != 0.0) end_trip(sim);

  if (look || in.roll != 0.0) {
    // Each turn is multiplied on the right, so it acts about the camera's own axes. Only roll is
    // scaled by dt, since it is a held rate while the look delta already covers the frame.
    Quat q = quat_mul(sim.orientation, axis_rotation(1, -in.look_delta[0] * k));
    q = quat_mul(q, axis_rotation(0, -in.look_delta[1] * k * ysign));
    q = quat_mul(q, axis_rotation(2, -1.4 * settings.roll_speed * dt * in.roll));
    sim.orientation = quat_normalise(q);
  }

  if (pan) {
    double d = nearest_surface_distance(sim);
    if (sim.selection)
      if (const std::optional<TargetPosition> tp = target_position(sim, *sim.selection))
        d = vlength(position_delta(tp->position, sim.camera));
    // Metres per pixel at distance d, so the object keeps up with the pointer. With a 90 degree
    // field, d = 1000 m, a view 1000 pixels high and sensitivity 1, it is 2 m.
    const double s = 2.0 * std::tan(sim.fov / 2.0) * std::max(d, 1.0) / std::max(sim.viewport[1], 1.0) *
                     settings.mouse_sensitivity;
    const Vec3d right_axis = quat_rotate(sim.orientation, {1.0, 0.0, 0.0});
    const Vec3d up_axis = quat_rotate(sim.orientation, {0.0, 1.0, 0.0});
    add_metres(sim.camera, vadd(vscale(right_axis, -in.pan_delta[0] * s), vscale(up_axis, in.pan_delta[1] * s)));
  }

  if (orbit) {
    // Riding with one object while swinging round another would mix two motions.
    if (sim.follow_target && sim.follow_target != sim.selection) end_following(sim);
    const Quat q = sim.orientation;
    Quat turned = quat_mul(q, axis_rotation(1, -in.orbit_delta[0] * k));
    turned = quat_normalise(quat_mul(turned, axis_rotation(0, -in.orbit_delta[1] * k * ysign)));
    if (sim.selection) {
      if (const std::optional<TargetPosition> tp = target_position(sim, *sim.selection)) {
        // Swing the camera around the object, keeping the way it faces it.
        const Vec3d offset = position_delta(sim.camera, tp->position);
        // The turn times the conjugate of the old orientation is the same rotation in world axes.
        // Applied to the offset, it keeps the distance and the object's place in the view.
        const Vec3d swung = quat_rotate(quat_mul(turned, quat_conjugate(q)), offset);
        add_metres(sim.camera, vsub(swung, offset));
      }
    }
    sim.orientation = turned;
  }

  if (std::isfinite(in.wheel) && in.wheel != 0.0) {
    if (in.wheel_speed) {
      // Each notch multiplies the speed by 1.3; limiting the wheel to 30 keeps the power finite
      // before the outer clamp.
      sim.cruise_factor = std::clamp(sim.cruise_factor * std::pow(1.3, std::clamp(in.wheel, -30.0, 30.0)), 1e-4, 1e4);
    } else {
      end_trip(sim);
      sim.velocity = {};
      const std::optional<Target> pivot = pivot_candidate(sim);
      if (pivot != sim.pivot_target) sim.pending_zoom = 0.0;
      sim.pivot_target = pivot;
      sim.pending_zoom = std::clamp(sim.pending_zoom + in.wheel, -30.0, 30.0);
      if (sim.follow_target && sim.follow_target != sim.pivot_target) end_following(sim);
    }
  }

  if (std::fabs(sim.pending_zoom) > 1e-5) {
    // Takes a share of the remaining zoom that depends on elapsed time, not frame count: about 26%
    // at 1/60 s. The factors multiply up to 0.8 per whole notch, however many frames it takes.
    const double step = (1.0 - std::exp(-18.0 * dt)) * sim.pending_zoom;
    sim.pending_zoom -= step;
    const double f = std::pow(0.8, step);
    std::optional<TargetPosition> tp;
    if (sim.pivot_target) tp = target_position(sim, *sim.pivot_target);
    if (tp) {
      // Shrink the height above the surface, never below m.
      const Vec3d offset = position_delta(sim.camera, tp->position);
      const double d = vlength(offset);
      // At the object's centre there is no direction outward, so the camera backs away along its
      // own rear axis and ends up facing the object.
      const Vec3d u = d > 1e-6 ? vscale(offset, 1.0 / d) : quat_rotate(sim.orientation, {0.0, 0.0, 1.0});
      const double r = tp->radius_m;
      const double m = std::max(0.001 * r, 10.0);
      // With r = 6,000,000 m, d = 7,000,000 m and f = 0.8, the height falls from 1,000,000 to
      // 800,000 m. A camera below the surface counts as being at height m.
      const double distance = std::max(f * std::max(d - r, m), m) + r;
      sim.camera = tp->position;
      add_metres(sim.camera, vscale(u, distance));
    } else {
      const Vec3d forward_axis = quat_rotate(sim.orientation, {0.0, 0.0, -1.0});
      add_metres(sim.camera, vscale(forward_axis, (1.0 - f) * std::max(nearest_surface_distance(sim), 1.0)));
    }
  }

  // Speed grows with the distance to the nearest surface, so the camera slows by itself on
  // approach.
  double speed_target = nearest_surface_distance(sim) * sim.cruise_factor;
  if (in.fast) speed_target *= 8.0;
  if (in.slow) speed_target *= 0.1;
  const Vec3d desired = vscale(quat_rotate(sim.orientation, {in.right, in.up, -in.forward}), speed_target);
  // Share of the gap to the desired velocity closed this frame: the rate runs from 24 per second
  // at inertia 0 to 2 at inertia 1.
  const double a = 1.0 - std::exp(-dt * ((1.0 - settings.camera_inertia) * 22.0 + 2.0));
  sim.velocity = vadd(sim.velocity, vscale(vsub(desired, sim.velocity), a));
  add_metres(sim.camera, vscale(sim.velocity, dt));

  keep_camera_in_bounds(sim, start);
  sim.speed = vlength(sim.velocity);
}

void keep_camera_in_bounds(Sim& sim, const CellPos& before) {
  const auto finite = [](const CellPos& p) {
    return std::all_of(p.offset.begin(), p.offset.end(), [](double o) { return std::isfinite(o); });
  };
  // A squared speed that overflows to infinity also counts as broken; the camera then returns to
  // `before` and stops.
  if (!finite(sim.camera) || !std::isfinite(vlength_sq(sim.velocity))) {
    sim.camera = before;
    sim.velocity = {};
  }
  const Vec3d ly = camera_position_ly(sim);
  const double r = vlength(ly);
  if (r > MAX_CAMERA_DISTANCE_LY) {
    const Vec3d outward = vscale(ly, 1.0 / r);
    sim.camera = cell_pos_from_light_years(vscale(outward, MAX_CAMERA_DISTANCE_LY));
    const double v_out = vdot(sim.velocity, outward);
    // Only the outward part of the velocity is removed, so the camera can still slide along the
    // boundary or turn back.
    if (v_out > 0.0) sim.velocity = vsub(sim.velocity, vscale(outward, v_out));
  }
  sim.speed = vlength(sim.velocity);
}

}  // namespace orvessa
