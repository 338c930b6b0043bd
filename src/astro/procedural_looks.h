#pragma once
// The looks of generated planets and moons, which have no texture maps: a
// palette, seas, clouds, air and relief drawn from the system's generator.
//
// Both look functions advance the generator by a fixed number of draws for
// each case (documented per function) whether or not every draw was used, so
// the draws that follow them in a system builder stay where they are.
#include <cstdint>

#include "astro/body.h"

namespace orvessa {

// Linear RGB of a hue in turns (wrapped into [0, 1)), a saturation and a value.
Rgb hsv_color(double hue, double saturation, double value);

// A giant planet: surface 8 is a gas giant, any other kind an ice giant.
// Advances the state by 3 for an ice giant, by 4 for a gas giant (5 when it
// takes the rarer blue-violet palette).
BodyAppearance procedural_appearance(uint64_t& state, uint8_t surface, double temperature_k);

// Any other body (kinds 1 to 7; other kinds get a plain grey look). Advances
// the state by: 6 barren; 6 desert, 7 when heavier than 0.2 Earth masses
// (it then has air); 5 icy; 4 lava; 5 greenhouse; 11 to 13 Earth-like and
// ocean worlds; 3 for other kinds.
BodyAppearance procedural_rocky_appearance(uint64_t& state, uint8_t surface, double radius_m, double mass_earths);

}  // namespace orvessa
