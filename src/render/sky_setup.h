#pragma once
// Where the sky passes join the renderer: the shared prelude with the "sky",
// "stars", "orbit", "galaxy" and "dso" modules, their pipelines ("sky",
// "stars", "orbits", "deep sky", "galaxy") and the galaxy cubes. Once the
// shown cube exists the renderer builds "sky bg" and the default "body bg" on it.
#include <cstdint>

#include "render/galaxy_cube.h"

namespace orvessa::render {

struct Renderer;

// Set-up: compiles the sky modules, creates their pipelines in the order of
// the pipeline table, and the shown galaxy cube at INITIAL_CUBE_SIZE. Needs
// the pipeline layouts.
void create_sky_objects(Renderer& renderer);

// A new, black shown cube of edge `size` in place of the old one, which the
// refresh then draws at that size; the next cube is dropped. The caller
// rebuilds the bind groups that refer to the cube.
void replace_galaxy_cube(Renderer& renderer, uint32_t size);

// The cube the refresh draws into. Until the shown cube has held a whole sky
// that is the shown cube itself (made anew, black, when it has another edge
// than the wanted `cube_size`); after that the next cube, made (black) when
// there is none of the wanted edge.
GalaxyCube& refresh_target(Renderer& renderer);

// A finished refresh: the shown cube now holds a whole sky. When the refresh
// drew into the next cube, that becomes the shown one, the sky and body bind
// groups are rebuilt on it and the old one is released (a refresh comes
// only after a long trip; the idle cube would hold its memory till then).
void finish_sky_refresh(Renderer& renderer);

}  // namespace orvessa::render
