#pragma once
// The CPU mirror of the shader's terrain noise: gradient noise (the shader's
// gnoise) and the crater field (the shader's craters). 32-bit floats and
// wrapping 32-bit hashes as on the GPU, so the height the simulation samples
// follows the surface that is drawn.
#include <array>
#include <cstdint>

namespace orvessa {

using Vec3f = std::array<float, 3>;
using Cell3 = std::array<int32_t, 3>;
using Hash3 = std::array<uint32_t, 3>;

// The three-dimensional permuted congruential hash of three words.
Hash3 pcg3d(Hash3 v);

// The hash of a lattice cell as three unit floats in [0, 1].
Vec3f hash31i(const Cell3& cell);

// floor(x) as a signed 32-bit cell coordinate, saturating beyond its range.
int32_t lattice_cell(float x);

// Gradient noise, roughly [-1, 1]; 0 at every lattice point.
float gradient_noise3(const Vec3f& p);

// Octaves of gradient noise (the shader's fbm), not normalised: at most
// about 1 in magnitude.
float fbm_noise3(Vec3f p, int octaves);

// The ridged multifractal (the shader's ridged), roughly [0, 1]: each octave
// is weighted by the one before, the sum normalised by the amplitudes.
float ridged_noise3(Vec3f p, int octaves);

// The summed height of the craters around p on a lattice scaled by `scale`,
// roughly [-1, 0.3].
float cellular_noise3(const Vec3f& p, float scale);

}  // namespace orvessa
