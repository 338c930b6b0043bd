#pragma once
// The terrain height of a body, the CPU twin of the body shader's `terrain`:
// the same noise, constants and 32-bit float arithmetic, so that the
// simulation keeps the camera on the surface the GPU draws.
#include "astro/body.h"
#include "astro/noise.h"

namespace orvessa {

// The normalised height, in -1.2..1.2 (times the relief in metres), of the
// body's terrain at the unit direction `u` of its own frame, with `octaves`
// octaves of ridged noise. Liquid seas are flat at their level.
float terrain_height(const BodyTerrain& body, const Vec3f& u, int octaves);

}  // namespace orvessa
