/*
 * Creates the HUD objects on every call, but the body objects only when bodies_on_workers is
 * false.
 */
#include "render/hud_setup.h"

#include "render/body_setup.h"
#include "render/hud_objects.h"
#include "render/renderer.h"

namespace orvessa::render {

void create_body_and_hud_objects(Renderer& r) {
  if (!r.bodies_on_workers) create_body_objects(r);
  create_hud_objects(r);
}

}  // namespace orvessa::render
