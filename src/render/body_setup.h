#pragma once
// Where the body pass joins the renderer: the "body" module (the prelude, a
// line feed and shaders/body.wgsl) and the "bodies" pipeline.
namespace orvessa::render {

struct Renderer;

// Set-up: compiles "body" and creates "bodies" on "body layout". Needs the
// pipeline layouts.
void create_body_objects(Renderer& renderer);

}  // namespace orvessa::render
