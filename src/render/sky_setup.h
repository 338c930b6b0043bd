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

// The cube the refresh fills: the next cube, made (black) when there is
// none of the wanted edge. The shown cube is never drawn into, so the sky on
// screen never shows a face before it is drawn, nor faces drawn for two places.
GalaxyCube& refresh_target(Renderer& renderer);

// A cube that holds a whole sky, drawn for the running refresh, becomes the
// shown one: the sky and body bind groups are rebuilt on it and the cube it
// replaces is released (a refresh comes only after a long trip; an idle
// cube would hold its memory till then).
void show_cube(Renderer& renderer, GalaxyCube cube);

// A finished refresh: the next cube is shown, and the small one a worker
// filled first, if any, is released.
void finish_sky_refresh(Renderer& renderer);

}  // namespace orvessa::render
