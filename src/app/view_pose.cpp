#include "app/view_pose.h"

#include <cmath>

namespace orvessa::app {

ViewPose view_pose(const Sim& sim) {
  ViewPose p;
  p.orientation = sim.orientation;
  p.fov = sim.fov;
  p.selection = sim.selection;
  // The camera rides with a followed object from the frame that resolved it.
  if (sim.follow_target && sim.follow_anchor) {
    p.follow = sim.follow_target;
    p.from_followed = position_delta(sim.camera, *sim.follow_anchor);
  } else {
    p.camera = sim.camera;
  }
  return p;
}

bool view_moved(const ViewPose& before, const ViewPose& now, double pixel_angle, double depth) {
  if (before.selection != now.selection || before.follow != now.follow || before.fov != now.fov) return true;
  const double visible = 0.1 * pixel_angle;
  // The angle of the turn between the two orientations.
  const Quat turn = quat_mul(now.orientation, quat_conjugate(before.orientation));
  const double axis = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2]);
  if (!(2.0 * std::atan2(axis, std::fabs(turn[3])) <= visible)) return true;
  const Vec3d step =
      now.follow ? vsub(now.from_followed, before.from_followed) : position_delta(now.camera, before.camera);
  return !(vlength(step) <= visible * depth);
}

}  // namespace orvessa::app
