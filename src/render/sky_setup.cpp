#include "render/sky_setup.h"

#include "render/renderer.h"

namespace orvessa::render {

// Not built yet: see sky_setup.h.
void create_sky_objects(Renderer&) {}

// Not built yet: see sky_setup.h.
void replace_galaxy_cube(Renderer&, uint32_t) {}

}  // namespace orvessa::render
