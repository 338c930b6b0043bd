#pragma once
// Which resolved stars can light a pixel this frame.
//
// Of the star list around the camera most stars are fainter than the
// magnitude limit or the sprites' brightness floor; the stars shader turns
// those into quads outside the clip volume, but only after the driver has
// run six vertices through it for each. A device that renders on the CPU
// runs them on one thread: 90 000 stars near Earth, of which about 2 000
// are lit, held each frame for over 10 ms, and near the galactic centre,
// where hundreds of thousands are lit but most of them lie outside the
// view, over a second. The renderer uploads only the stars that reach the
// floor less a margin and whose widest sprite could reach into the view,
// in their order; the shader still decides each of them, so what is drawn
// does not change.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "astro/star_meter.h"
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

// How far from its star the widest sprite reaches, in pixels, with one pixel
// to spare for the rasterizer's rounding: the shader's sprite_extent of the
// largest spread.
inline constexpr double SPRITE_REACH_PX = 5.0 * MAX_SPRITE_SIGMA + 1.5 + 1.0;

// What the choice depends on besides the list: view_proj, cam_stars.xyz,
// params.zw, params2.x and screen.zw.
using StarCullKey = std::array<float, 24>;

// Indices into `stars`, ascending, of the stars whose flux at the camera
// (cam_stars.xyz) reaches LIT_FLUX_MARGIN x the floor and that lie in front
// of the camera within SPRITE_REACH_PX of the view (view_proj, a scene of
// screen.xy pixels). A star near the camera's plane, where the shader's
// rounding could decide either way, is kept.
void lit_stars(std::span<const StarIn> stars, const Globals& g, std::vector<uint32_t>& out);

// The hidden star's index (cam_stars.w, -1 none) in the list of `lit`
// stars; -1 when it is not among them.
float lit_index_of(std::span<const uint32_t> lit, float hidden);

}  // namespace orvessa::render
