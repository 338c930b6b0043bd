#include "render/hud_setup.h"

#include "render/body_setup.h"
#include "render/renderer.h"

namespace orvessa::render {

// The HUD half is not built yet: see hud_setup.h.
void create_body_and_hud_objects(Renderer& r) { create_body_objects(r); }

}  // namespace orvessa::render
