#pragma once
// Generated planetary systems: every star without known planets gets one,
// drawn from a generator seeded by the star's identity, so the same star
// always has the same planets, moons, orbits and looks (a procedural star's
// identity includes the universe seed, so another universe gives others).
//
// The recipe: orbits in a geometric sequence beyond a minimum distance, a
// snow line between rocky worlds and giants, an equilibrium temperature that
// picks the surface, a tidal-lock radius, and moons kept well inside the
// planet's Hill sphere.
#include <cstdint>

#include "astro/body.h"

namespace orvessa {

// A unit axis tilted at random away from `axis` (unit): within `max_tilt_deg`
// in 94 % of calls, 60 to 110 degrees in the rest. Advances the state by 3.
Vec3d random_tilted_pole(uint64_t& state, const Vec3d& axis, double max_tilt_deg);

// The star as the root, then 0 to 10 planets, each followed directly by its
// moons. Never fails; reads the universe seed (procedural identities) and the
// star catalogue (catalogue names) through the identity functions.
BuiltSystem build_procedural_system(const StarRecord& star);

}  // namespace orvessa
