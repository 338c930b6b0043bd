#pragma once
// Any star's planetary system, from one of three sources: the Solar System's
// table for the Sun, the known planets of a catalogued exoplanet host, and a
// generated system for every other star.
//
// Known planets keep every value the catalogue measured; missing sizes come
// from mass-radius relations and missing angles from the star's generator.
// Each orbit is turned so that its catalogued inclination is seen from the
// Sun: a transiting planet is edge-on, and one with a transit time crosses
// its star, as seen from the Sun, at that time.
#include "astro/body.h"
#include "data/exoplanets.h"

namespace orvessa {

// The body index each planet of `system`'s list gets, by its position in the
// list. A planet with neither a semi-major axis nor a period is left out
// (none) and later planets keep their own positions' entries, so a catalogue
// position always finds its own planet.
CatalogueBodies known_planet_body_indices(const ExoSystem& system);

// The known planets of a catalogue host (a kind-1 star): the root, then one
// planet per entry that has an orbit, in list order, each noted as a real
// exoplanet with an imagined surface.
BuiltSystem build_known_system(const StarRecord& star, const ExoSystem& system);

// The system of any star: `build_solar_system` (with the chosen data pack's
// planet maps) for the Sun, built-in star 0; `build_known_system` for a
// catalogue star whose entry in the loaded exoplanet catalogue lists planets;
// `build_procedural_system` for every other star, including other built-in
// stars and catalogue stars while no exoplanet catalogue is loaded. Never fails.
BuiltSystem build_exoplanet_system(const StarRecord& star);

}  // namespace orvessa
