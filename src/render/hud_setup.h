#pragma once
// Where the body and HUD passes join the renderer: the "body" and "text"
// modules, the "bodies" and "hud" pipelines, the "font atlas" buffer holding
// the baked font and the "text bg" bind group ("hud uniform" and the atlas).
//
// The HUD half is hud_objects.h. The bodies' half is not built yet: it comes
// with the later work on bodies, and until then frames draw no bodies (their
// records are still uploaded).
namespace orvessa::render {

struct Renderer;

// Set-up: called once "hud uniform" exists.
void create_body_and_hud_objects(Renderer& renderer);

}  // namespace orvessa::render
