#pragma once
// Flight control: one frame of user input becomes camera motion. The camera
// rides with a followed object, turns with look drags and the roll keys, pans,
// orbits the selection, zooms toward the pivot object and flies with the
// keyboard at a speed that scales with the distance to the nearest surface.
#include "sim/frame_input.h"
#include "sim/sim.h"

namespace orvessa {

// The camera never goes farther than this from the galactic centre
// (light-years), about twice the radius of the observable universe. Without a
// bound the thrust, whose speed grows with the distance from the galaxy, runs
// the position off to infinity within moments far outside the galaxy.
inline constexpr double MAX_CAMERA_DISTANCE_LY = 1e11;

// What of the input reaches the flight this frame. With the Esc menu, the
// search window or a science panel open, only the keys of that panel count:
// the flight gets nothing and the camera stops. With only the pointer over a
// panel, the mouse is the panel's and the keys still fly. Drops the pending
// zoom whenever the mouse is taken.
FrameInput gate_flight_input(Sim& sim, const FrameInput& input);

// The flight step: a pending Home command, following, look and roll, pan,
// orbit, wheel, zoom and thrust, in this order. `input` is the gated input;
// dt the frame time in seconds.
void apply_flight_input(Sim& sim, const FrameInput& input, double dt);

// Pulls the camera back inside MAX_CAMERA_DISTANCE_LY (dropping the outward
// part of the velocity), and puts back `before` when a move left the
// position or the velocity not finite.
void keep_camera_in_bounds(Sim& sim, const CellPos& before);

}  // namespace orvessa
