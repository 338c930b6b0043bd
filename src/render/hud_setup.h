#pragma once
// Where the body and HUD passes join the renderer: the "body" and "text"
// modules, the "bodies" and "hud" pipelines, the "font atlas" buffer holding
// the baked font and the "text bg" bind group ("hud uniform" and the atlas).
//
// Not built yet: the body shader and the HUD font come with the later work on
// bodies and the interface. Until then this makes nothing, and frames draw no
// bodies and no HUD (their records are still uploaded).
namespace orvessa::render {

struct Renderer;

// Set-up: called once "hud uniform" exists.
void create_body_and_hud_objects(Renderer& renderer);

}  // namespace orvessa::render
