#pragma once
// Where the body pass joins the renderer: the "body" module (the prelude, a
// line feed and shaders/body.wgsl) and the "bodies" pipeline.
namespace orvessa::render {

struct Renderer;

// Set-up: compiles "body" and creates "bodies" on "body layout". Needs the
// pipeline layouts.
void create_body_objects(Renderer& renderer);

// The same, with "bodies" created on the GPU library's worker threads: the
// frames go on without bodies until take_body_pipeline finds it created.
// For a device that renders on the CPU, where creating it takes most of a
// second on one thread.
void start_body_objects(Renderer& renderer);
// Takes "bodies" once the library has created it, without waiting.
void take_body_pipeline(Renderer& renderer);

}  // namespace orvessa::render
