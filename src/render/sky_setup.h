#pragma once
// Where the sky passes join the renderer: the shared prelude with the "sky",
// "stars", "orbit", "galaxy" and "dso" modules, their pipelines ("sky",
// "stars", "orbits", "deep sky", "galaxy") and the galaxy cubes. Once the
// shown cube exists the renderer builds "sky bg" and the default "body bg" on it.
#include <cstdint>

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

// The cube the refresh draws into, made (black) when there is none of the
// wanted edge `cube_size`.
void prepare_next_galaxy_cube(Renderer& renderer);

// A finished refresh: the next cube becomes the shown one, and the sky and
// body bind groups are rebuilt on it. The old shown cube is kept for the
// next refresh when it has the wanted edge, else released.
void show_next_galaxy_cube(Renderer& renderer);

}  // namespace orvessa::render
