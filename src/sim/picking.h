#pragma once
// Picking: the object under the pointer. A ray from the camera through the
// pointer is compared with the direction to each object, relative to a
// tolerance of its own, so that small and distant objects stay clickable.
// Bodies of the active system come first, then resolved stars, then deep-sky
// objects; the first kind that has a candidate decides.
#include <array>
#include <optional>

#include "sim/sim.h"

namespace orvessa {

// The ray through the pointer (pixels from the top-left corner of the view),
// unit length in galactic axes (zero when degenerate), and the angle of one
// pixel at the centre of the view (radians).
struct PickRay {
  Vec3d direction{};
  double pixel = 0.0;
};
PickRay pick_ray(const Sim& sim, std::array<double, 2> pointer);

// The best object under the pointer, or nothing. Allocates nothing.
std::optional<Target> pick_target(const Sim& sim, std::array<double, 2> pointer);

// A click in the view: selects what is under the pointer (a single click on
// empty sky clears the selection); a double click on the selected object
// flies to it.
void handle_pick(Sim& sim, std::array<double, 2> pointer, bool double_click);

}  // namespace orvessa
