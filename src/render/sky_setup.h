#pragma once
// Where the sky passes join the renderer: the shared prelude with the "sky",
// "stars", "orbit", "galaxy" and "dso" modules, their pipelines ("sky",
// "stars", "orbits", "deep sky", "galaxy") and the galaxy cube. Once the cube
// exists the renderer builds "sky bg" and the default "body bg" on it.
#include <cstdint>

namespace orvessa::render {

struct Renderer;

// Set-up: compiles the sky modules, creates their pipelines in the order of
// the pipeline table, and the galaxy cube at INITIAL_CUBE_SIZE. Needs the
// pipeline layouts.
void create_sky_objects(Renderer& renderer);

// A new, black galaxy cube of edge `size` in place of the old one (the
// setting cube_res changed). The caller then rebuilds the bind groups that
// refer to the cube and restarts the refresh.
void replace_galaxy_cube(Renderer& renderer, uint32_t size);

}  // namespace orvessa::render
