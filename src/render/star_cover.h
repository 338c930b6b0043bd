#pragma once
// Where a black hole's lensing covers the stars.
//
// Beside Sagittarius A* the camera sits just outside the hole's lensing
// region, which fills most of the view. The body pass draws that region
// over the stars, and wherever a pixel's ray passes the hole within 0.7 of
// the region's radius it draws it opaque: alpha exactly 1, so the light of
// the stars under it is multiplied by zero. Sixty thousand stars are lit
// there, and on a device that renders on the CPU the frames that draw them
// anew took 200-260 ms on two CPUs, much of it on pixels no one sees. The
// stars shader leaves out each star whose sprite lies wholly inside that
// cone, so the picture does not change.
#include <span>

#include "render/gpu_records.h"

namespace orvessa::render {

// Half-angle of the cone when the camera is so deep in a lensing region that
// the hole covers every direction: more than any star's angle and reach.
inline constexpr float WHOLE_SKY_COVER = 8.0f;

// Globals::star_cover for a frame that draws `bodies` (`bodies_drawn`: the
// body pass draws them this frame): the unit direction to the black hole
// whose opaque cone is widest, and that cone's half-angle, a little less for
// the float rounding of both shaders. The sprites' own reach is taken off in
// the stars shader. All zero when no black hole covers any stars.
Vec4f star_cover(std::span<const Body> bodies, bool bodies_drawn);

}  // namespace orvessa::render
