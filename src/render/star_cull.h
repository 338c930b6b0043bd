#pragma once
// Which resolved stars can light a pixel this frame.
//
// Of the star list around the camera most stars are fainter than the
// magnitude limit or the sprites' brightness floor; the stars shader turns
// those into quads outside the clip volume, but only after the driver has
// run six vertices through it for each. A device that renders on the CPU
// runs them on one thread: 90 000 stars near Earth, of which about 2 000
// are lit, held each frame for over 10 ms. The renderer uploads only the
// stars that reach the floor less a margin, in their order; the shader
// still decides each of them, so what is drawn does not change.
#include <cstdint>
#include <span>
#include <vector>

#include "render/gpu_records.h"

namespace orvessa::render {

// The flux (solar luminosities per square light-year) a star needs under
// these globals to pass both of the shader's tests, the magnitude limit
// (params2.x) and the sprite brightness floor 0.004 at the gain params.z x
// params.w: REFERENCE_FLUX x 10^(-0.4 limit) x (1 + 0.004 / (0.06 gain))^(5/3).
// Infinite when no star can pass (no gain, or a limit or gain that is not a number).
double lit_flux_floor(const Globals& g);

// Flux below the floor that still uploads a star: rounding on the GPU
// cannot move a star across this.
inline constexpr double LIT_FLUX_MARGIN = 0.9;

// Indices into `stars`, ascending, of the stars whose flux at the camera
// (cam_stars.xyz) reaches LIT_FLUX_MARGIN x the floor.
void lit_stars(std::span<const StarIn> stars, const Globals& g, std::vector<uint32_t>& out);

// The hidden star's index (cam_stars.w, -1 none) in the list of `lit`
// stars; -1 when it is not among them.
float lit_index_of(std::span<const uint32_t> lit, float hidden);

}  // namespace orvessa::render
