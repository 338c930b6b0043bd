#pragma once
// The events of the simulation that unlock achievements.
#include <string_view>

#include "sim/sim.h"

namespace orvessa {

// Unlocks `id` and, when that earned it now, shows "Achievement unlocked: {}"
// with its title for 5 s; an id already unlocked, or not in the table,
// changes nothing.
void announce_achievement(Sim& sim, std::string_view id);

// Every 30th frame: the camera beyond the galaxy. Not built yet: unlocks nothing.
void check_leaving_galaxy(Sim& sim);

// An autopilot trip has arrived at `target` (following already set up). Not
// built yet: unlocks nothing.
void achievements_on_arrival(Sim& sim, const Target& target);

}  // namespace orvessa
