#pragma once
// The simulation's side of the star streaming: requesting star sets around
// the camera, taking the batches, finding the nearest star, and entering and
// leaving planetary systems. The steps run in this order inside the frame
// update, on the main thread.
#include <optional>
#include <span>
#include <string>

#include "sim/sim.h"

namespace orvessa {

// Enter a system below this distance from its star, leave it beyond the
// second: the band between keeps the state from flickering.
inline constexpr double SYSTEM_ENTER_LY = 0.5;
inline constexpr double SYSTEM_LEAVE_LY = 0.8;
// A new set is requested once the camera is this fraction of the set's radius
// away from its centre.
inline constexpr double STAR_SET_REQUEST_FRACTION = 0.2;

// Empties the star set so that the next frame requests a new one, and
// forgets the request in flight (its batch will be dropped).
void reset_star_set(Sim& sim);

// Takes every waiting batch of the current generation; each replaces the set,
// with the index, packed positions and star instances that came with it.
void receive_star_batches(Sim& sim);
// Sends a request for the camera's position when none is in flight and the
// set is empty or the camera has left its inner fifth. While the autopilot
// flies a trip, the place where the trip ends stands for the camera's.
void request_stars(Sim& sim);
// Rescans the whole set every 8th frame, and whenever the nearest star is unknown.
void update_nearest_star(Sim& sim);
// Leaves the active system beyond 0.8 ly, or when another star within 0.5 ly
// is nearer than its host (unless the autopilot flies to one of its bodies,
// or to its host), then enters the nearest star's system below 0.5 ly; while
// the autopilot flies to a star, only that star's system, once it is within
// 0.5 ly. A system just left has the nearest star measured afresh first, so
// one departure never enters the same system again.
// The status line says "Entered the {} system - " and what it holds.
void leave_or_enter_system(Sim& sim);

// The bodies besides the star, as that message counts them: "no planets",
// "1 planet" (the only body orbits the star), "{n} planets and moons".
std::string body_count_text(size_t n);
// Places the active system's bodies at the simulation time.
void update_body_positions(Sim& sim);

// The star's current record: from the resolved set, else a built-in star from
// its table or a catalogue star from the loaded catalogue; nothing for a
// procedural star outside the set.
std::optional<StarRecord> lookup_star(const Sim& sim, const ObjectId& id);

// The first body named exactly "Earth".
std::optional<size_t> find_earth(std::span<const BodyRecord> bodies);

// A star's system, with its bodies placed at `time`.
StarSystem instantiate_system_at(const StarRecord& star, double time);

}  // namespace orvessa
