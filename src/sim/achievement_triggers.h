#pragma once
// The events of the simulation that unlock achievements.
#include <string_view>

#include "sim/sim.h"

namespace orvessa {

// Unlocks `id` and, when that earned it now, announces "Achievement
// unlocked: {}" with its title for 5 s on a line of its own, beside the
// status line (base/status_message.h); an id already unlocked, or not in the
// table, changes nothing.
void announce_achievement(Sim& sim, std::string_view id);

// Called every 30th frame: "INTERGALACTIC" once the camera is more than
// 67,600 ly from the galactic centre.
void check_leaving_galaxy(Sim& sim);

// An autopilot trip has arrived at `target` (following already set up):
// "FIRST_FLIGHT", then what the kind of object earns. A planet of the Sun
// joins the visited planets (saved with the achievements) and, until
// "GRAND_TOURIST" is earned, the status line counts them.
void achievements_on_arrival(Sim& sim, const Target& target);

}  // namespace orvessa
