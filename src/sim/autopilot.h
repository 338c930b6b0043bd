#pragma once
// The autopilot: trips of 2 to 14 s (at speed 1) to any object, from a moon
// next door to a galaxy millions of light-years off. The distance shrinks
// along a logarithmic curve with a smooth start and stop while the view turns
// toward the target; a trip to a body ends by following it.
#include <optional>

#include "sim/sim.h"

namespace orvessa {

// Arrival distances in target radii.
inline constexpr double ARRIVAL_RADII_BODY = 3.2;
inline constexpr double ARRIVAL_RADII_DEEP_SKY = 2.6;
inline constexpr double ARRIVAL_RADII_STAR = 6.0;
inline constexpr double ARRIVAL_RADII_BLACK_HOLE = 32.0;

// Starts a trip to `target` (replacing a running one), makes it the selection
// and says so on the status line. A body of a system that is not active makes
// that system the active one. When the target cannot be reached the status
// line says why and nothing else changes.
void go_to_target(Sim& sim, const Target& target);

// The per-frame step of a running trip. `seconds` is the frame's length on
// the wall clock (1/30 s a video frame), not the clamped frame time: a trip
// takes the time it was planned for, and the countdown shows what is left of
// it, at any frame rate. Sets the speed shown to the camera's real speed.
void fly_autopilot(Sim& sim, double seconds);

// Where the running trip ends: the camera's place on arrival, taken from
// where its target is now. Nothing without a trip, or when the target no
// longer resolves.
std::optional<CellPos> trip_end(const Sim& sim);

}  // namespace orvessa
