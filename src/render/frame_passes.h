#pragma once
// The passes of one frame, encoded into the frame's command encoder in the
// order render_frame calls them: galaxy cube band, scene, bloom down and up,
// output, screenshot.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.h"
#include "render/backdrop.h"
#include "render/frame.h"
#include "render/gpu/handle.h"

namespace orvessa::render {

struct Renderer;

// Room for a list of `count` records (count > 0): count rounded up to a power of two.
uint32_t grown_capacity(uint32_t count);

// Consecutive bodies with the same map index, drawn with one instanced draw.
struct BodyRun {
  uint32_t index = 0;  // map index: 0 the default "body bg", else slot + 1
  uint32_t first = 0;  // first body of the run
  uint32_t count = 0;
};
std::vector<BodyRun> body_runs(std::span<const uint32_t> map_index);

// One band of the galaxy cube refresh.
struct CubeBand {
  uint64_t texel_steps = 0;
  bool finished = false;  // the band ends the sixth face: once it is submitted, finish_sky_refresh
};

// One band of the galaxy cube refresh into the cube that refresh_target
// names, when the cube size is not 0, the pipeline exists and the refresh
// has faces left (else nothing); advances the refresh state. Its rows spend
// the pacing's budget.
std::optional<CubeBand> encode_cube_refresh(Renderer& r, const gpu::CommandEncoder& encoder);

// Rows of "hdr" that a scene pass draws, the others left as they are.
struct SceneRows {
  uint32_t first = 0;
  uint32_t count = 0;
};

// The "scene" pass into "hdr": sky, deep sky, stars, orbit lines, bodies
// (each when its pipeline and its data exist); with `rows`, only those rows
// (a band starting at row 0 clears the rest of "hdr" too). Drawn whole, the
// backdrop (sky, deep sky, stars) may instead be drawn in a pass of its own
// and kept, or the kept one copied in (backdrop.h); a band always draws it.
void encode_scene(const Renderer& r, const gpu::CommandEncoder& encoder, const RenderFrame& frame,
                  std::span<const uint32_t> map_index, std::optional<SceneRows> rows = std::nullopt,
                  BackdropUse backdrop = BackdropUse::Draw);

// Six "bloom down" passes, then five "bloom up" passes.
void encode_bloom(const Renderer& r, const gpu::CommandEncoder& encoder);
// The same in two frames: the down passes, then the up passes.
void encode_bloom_down(const Renderer& r, const gpu::CommandEncoder& encoder);
void encode_bloom_up(const Renderer& r, const gpu::CommandEncoder& encoder);

// The "output" pass into the frame's image: tone mapping, then the HUD.
void encode_output(const Renderer& r, const gpu::CommandEncoder& encoder, gpu::WGPUTextureView view,
                   uint32_t glyph_count);

// A pass "hud" that draws the HUD over what the frame's image holds.
void encode_hud(const Renderer& r, const gpu::CommandEncoder& encoder, gpu::WGPUTextureView view,
                uint32_t glyph_count);

// The "screenshot" pass and the copy of its image into a read-back buffer.
struct ScreenshotCopy {
  gpu::Texture texture;
  gpu::Buffer buffer;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t row_pitch = 0;  // bytes, a multiple of 256
};
ScreenshotCopy encode_screenshot(const Renderer& r, const gpu::CommandEncoder& encoder);

// Waits for the copy and packs it as RGB rows from the top, alpha dropped.
Result<Screenshot> read_screenshot(const Renderer& r, const ScreenshotCopy& copy);

}  // namespace orvessa::render
