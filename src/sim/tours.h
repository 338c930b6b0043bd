#pragma once
// Guided tours and the flight path: recording the camera, playing it back and
// saving video frames.
#include "sim/sim.h"

namespace orvessa {

// The per-frame steps. Not built yet: no tour, recording or playback can
// start in this build, so both have nothing to do.
void tour_step(Sim& sim, double dt);
void flight_path_step(Sim& sim, double dt);

}  // namespace orvessa
