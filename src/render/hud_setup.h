#pragma once
// Where the body and HUD passes join the renderer: the "body" and "text"
// modules, the "bodies" and "hud" pipelines, the "font atlas" buffer holding
// the baked font and the "text bg" bind group ("hud uniform" and the atlas).
//
// The body half is body_setup.h. The HUD half is not built yet: the HUD font
// comes with the later work on the interface. Until then frames draw no HUD
// (its records are still uploaded).
namespace orvessa::render {

struct Renderer;

// Set-up: called once "hud uniform" exists.
void create_body_and_hud_objects(Renderer& renderer);

}  // namespace orvessa::render
