#pragma once
// Where the body and HUD passes join the renderer: the "body" and "text"
// modules, the "bodies" and "hud" pipelines, the "font atlas" buffer holding
// the baked font and the "text bg" bind group ("hud uniform" and the atlas).
//
// The body half is body_setup.h, the HUD half hud_objects.h.
namespace orvessa::render {

struct Renderer;

// Set-up: called once "hud uniform" exists.
void create_body_and_hud_objects(Renderer& renderer);

}  // namespace orvessa::render
