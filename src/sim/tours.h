#pragma once
// Guided tours: the autopilot flies from one object of a tour to the next,
// shows a caption on arrival and stays a while. The flight path's per-frame
// step is in flight_path.h.
#include <cstdint>
#include <span>

#include "sim/flight_path.h"
#include "sim/sim.h"
#include "sim/tour_table.h"

namespace orvessa {

// Starts tour `index` of `tours` at its first step and says so for 5 s. An
// index past the table does nothing.
void start_tour(Sim& sim, uint64_t index, std::span<const Tour> tours = TOURS);

// Ends the tour and its trip; no message.
void stop_tour(Sim& sim);

// The per-frame step, after the autopilot's. Each step searches its query
// (best hit only) and flies there; a step that finds nothing, or whose trip
// does not start, is skipped without its caption. On arrival, or when the
// user cut the trip short, the caption shows for max(dwell, 3) s and the
// tour moves on after the dwell. `tours` is the table the running tour's
// index refers to.
void tour_step(Sim& sim, double dt, std::span<const Tour> tours = TOURS);

}  // namespace orvessa
