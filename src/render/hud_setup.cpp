#include "render/hud_setup.h"

#include "render/renderer.h"

namespace orvessa::render {

// Not built yet: see hud_setup.h.
void create_body_and_hud_objects(Renderer&) {}

}  // namespace orvessa::render
