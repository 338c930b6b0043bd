#pragma once
// The constants of the terrain noise. The shader prelude and the body shader
// carry the same definitions in WGSL (pcg3d, hash31i, gnoise, fbm, ridged, craters); the
// CPU mirror in noise.cpp must give the same cells and hash words bit for
// bit, so every constant lives here once and is changed on both sides at once.
#include <cstdint>

namespace orvessa::noise {

// pcg3d: v = v x PCG_MULTIPLIER + PCG_INCREMENT per component, then the
// mixing rounds; the folded increments are the same first step for the
// neighbour cells c + 1 and c - 1.
inline constexpr uint32_t PCG_MULTIPLIER = 1664525u;
inline constexpr uint32_t PCG_INCREMENT = 1013904223u;
inline constexpr uint32_t PCG_INCREMENT_NEXT_CELL = 1015568748u;  // (c + 1) x 1664525 + 1013904223
inline constexpr uint32_t PCG_INCREMENT_PREV_CELL = 1012239698u;  // (c - 1) x 1664525 + 1013904223
inline constexpr uint32_t PCG_SHIFT = 16u;
static_assert(PCG_INCREMENT_NEXT_CELL == PCG_INCREMENT + PCG_MULTIPLIER);
static_assert(PCG_INCREMENT_PREV_CELL == PCG_INCREMENT - PCG_MULTIPLIER);

// A hash word as a unit float: the WGSL text writes 1.0 / 4294967295.0, which
// as a 32-bit float is 2^-32.
inline constexpr float HASH_TO_UNIT = 1.0f / 4294967295.0f;
static_assert(HASH_TO_UNIT == 0x1.0p-32f);

// gnoise: the blended corner values are scaled by this.
inline constexpr float GNOISE_SCALE = 1.6f;

// fbm and ridged: after each octave p = p x LACUNARITY + SHIFT; a ridged
// octave's weight for the next is clamp(RIDGED_WEIGHT_GAIN x r, 0, 1).
inline constexpr float FBM_LACUNARITY = 2.03f;
inline constexpr float FBM_SHIFT[3] = {17.1f, -3.7f, 9.2f};
inline constexpr float RIDGED_LACUNARITY = 2.11f;
inline constexpr float RIDGED_SHIFT[3] = {-7.3f, 4.1f, 2.9f};
inline constexpr float RIDGED_WEIGHT_GAIN = 1.6f;

// craters: a cell holds a crater when hash.x is at most CRATER_PRESENCE; its
// radius is CRATER_RADIUS_MIN + CRATER_RADIUS_SPAN x hash.y^2 cell widths.
inline constexpr float CRATER_PRESENCE = 0.55f;
inline constexpr float CRATER_RADIUS_MIN = 0.18f;
inline constexpr float CRATER_RADIUS_SPAN = 0.32f;
inline constexpr float CRATER_EXTENT = 1.6f;      // in radii; nothing from here on
inline constexpr float CRATER_RIM_HEIGHT = 0.35f;
inline constexpr float CRATER_RIM_SHARPNESS = 18.0f;
inline constexpr float CRATER_BOWL_DEPTH = 0.6f;

}  // namespace orvessa::noise
