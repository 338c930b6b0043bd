#pragma once
// The HUD's GPU objects: the "text" module, the "hud" pipeline, the "font
// atlas" storage buffer holding the baked font, and the "text bg" bind group
// ("hud uniform" and the atlas).
namespace orvessa::render {

struct Renderer;

// Set-up: needs the "text layout" pipeline layout and the "hud uniform"
// buffer; the HUD draws once this has run.
void create_hud_objects(Renderer& renderer);

}  // namespace orvessa::render
