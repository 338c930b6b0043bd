#pragma once
// Where the sky passes join the renderer: the shared prelude with the "sky",
// "stars", "orbit", "galaxy" and "dso" modules, their pipelines ("sky",
// "stars", "orbits", "galaxy", "deep sky") and the galaxy cube.
//
// Not built yet: those shaders come with the sky work. Until then these make
// nothing, so the renderer has no galaxy cube, no "sky bg" and no default
// "body bg", and the scene pass draws none of the sky passes.
#include <cstdint>

namespace orvessa::render {

struct Renderer;

// Set-up: compiles the sky modules, creates their pipelines and the galaxy
// cube at INITIAL_CUBE_SIZE. Called after the post-processing pipelines.
void create_sky_objects(Renderer& renderer);

// A new, black galaxy cube of edge `size` in place of the old one (the
// setting cube_res changed). The caller then rebuilds the bind groups that
// refer to the cube and restarts the refresh.
void replace_galaxy_cube(Renderer& renderer, uint32_t size);

}  // namespace orvessa::render
