#pragma once
// Whether the view is still: where a frame looks from and at, and whether it
// moved visibly from one frame to the next.
#include <optional>

#include "astro/vec_math.h"
#include "base/cell_pos.h"
#include "sim/sim.h"
#include "sim/target.h"

namespace orvessa::app {

// Where the frame looks from and at: the camera's turn and field of view,
// its place (measured from the object it rides with, when it follows one,
// else in space) and the selection.
struct ViewPose {
  Quat orientation = QUAT_IDENTITY;
  double fov = 0.0;
  std::optional<Target> follow;  // the object the place is measured from; none: space
  CellPos camera;                // the place in space, when it follows none
  Vec3d from_followed{};         // metres from the followed object, when it follows one
  std::optional<Target> selection;
};
ViewPose view_pose(const Sim& sim);

// Whether the view went from `before` to `now` by a step that shows: another
// selection, followed object or field of view, or a turn or a change of
// place that moves the picture by more than a tenth of a pixel of
// `pixel_angle` radians, a change of place seen at `depth` metres (the
// nearest surface, which moves most).
bool view_moved(const ViewPose& before, const ViewPose& now, double pixel_angle, double depth);

}  // namespace orvessa::app
