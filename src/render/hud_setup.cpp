#include "render/hud_setup.h"

#include "render/hud_objects.h"
#include "render/renderer.h"

namespace orvessa::render {

// The bodies' half is not built yet: see hud_setup.h.
void create_body_and_hud_objects(Renderer& r) { create_hud_objects(r); }

}  // namespace orvessa::render
