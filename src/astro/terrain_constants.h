#pragma once
// The constants of the terrain height. The body shader (shaders/body.wgsl)
// declares each of them under the same name as a WGSL `const`, and the CPU
// twin in terrain.cpp uses them from here; a test reads the shader text and
// compares, so a change on one side alone fails the build's tests. The octave
// steps of fbm and ridged belong to the prelude and live in noise_constants.h.
namespace orvessa::terrain {

// Per-body shift of the noise domain: (fract(SEED_FX x s) x SEED_SX, ...).
inline constexpr float SEED_F1 = 0.1731f;
inline constexpr float SEED_S1 = 97.0f;
inline constexpr float SEED_F2 = 0.2713f;
inline constexpr float SEED_S2 = 89.0f;
inline constexpr float SEED_F3 = 0.3917f;
inline constexpr float SEED_S3 = 83.0f;

// Continents: fbm of CONT_OCTAVES octaves at CONT_SCALE x p, weighted CONT_WEIGHT;
// land where smoothstep(LAND_LOW, LAND_HIGH, cont) rises.
inline constexpr float CONT_SCALE = 1.4f;
inline constexpr int CONT_OCTAVES = 5;
inline constexpr float CONT_WEIGHT = 1.25f;
inline constexpr float LAND_LOW = -0.15f;
inline constexpr float LAND_HIGH = 0.35f;

// Mountains: ridged noise at RIDGE_SCALE x p, centred on RIDGE_BASE, scaled by
// RIDGE_WEIGHT, SEA_FLOOR_RIDGES of their strength under the sea.
inline constexpr float RIDGE_SCALE = 4.0f;
inline constexpr float RIDGE_BASE = 0.35f;
inline constexpr float RIDGE_WEIGHT = 0.9f;
inline constexpr float SEA_FLOOR_RIDGES = 0.25f;

// Craters: two crater fields at CRATER_SCALE_1 and CRATER_SCALE_2 lattice
// cells per radius, their domains shifted by CRATER_SHIFT_N x the seed offset.
inline constexpr float CRATER_SCALE_1 = 6.0f;
inline constexpr float CRATER_SCALE_2 = 23.0f;
inline constexpr float CRATER_WEIGHT_1 = 0.9f;
inline constexpr float CRATER_WEIGHT_2 = 0.35f;
inline constexpr float CRATER_SHIFT_1 = 0.01f;
inline constexpr float CRATER_SHIFT_2 = 0.02f;

// Lava worlds are flattened; every height is clamped; a sea level sl in 0..1
// puts the sea surface at (2 sl - 1) x SEA_RANGE.
inline constexpr float LAVA_FLATTEN = 0.6f;
inline constexpr float HEIGHT_LIMIT = 1.2f;
inline constexpr float SEA_RANGE = 0.8f;

// The octaves of the ridged noise that the camera's clearance samples: the
// finest the shader draws at terrain quality 1.
inline constexpr int CLEARANCE_OCTAVES = 11;

}  // namespace orvessa::terrain
