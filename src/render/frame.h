#pragma once
// What the redraw driver hands the renderer once per frame, and what it gets
// back. The record borrows the simulation's lists for the length of one
// render_frame call; the renderer copies what it needs and keeps nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "render/gpu_records.h"

namespace orvessa {
struct DataPack;
}

namespace orvessa::render {

// The graphics settings that the renderer compares with the ones it applied
// last; a change rebuilds what depends on them.
struct GraphicsSettings {
  float render_scale = 1.0f;     // "hdr" size = window size x this
  uint32_t cube_res = 1024;      // galaxy cube edge (texels)
  float galaxy_steps = 128.0f;   // ray-march steps per cube texel
  uint32_t tonemapper = 0;       // 0 ACES, 1 AgX, 2 Reinhard, 3 Uncharted 2
  float vignette = 0.35f;
  uint32_t vsync = 1;            // 0 off, 1 on, 2 mailbox
  bool distant_galaxies = true;

  bool operator==(const GraphicsSettings&) const = default;
};

// A star list shared between the simulation, which made it, and the
// renderer, which draws from it.
using SharedStars = std::shared_ptr<const std::vector<StarIn>>;

struct RenderFrame {
  Globals globals{};
  DsoU dso{};                                    // all zero hides every deep-sky object
  std::optional<std::span<const StarIn>> stars;  // present only when the star list changed
  // What holds `stars`, where the caller shares it: the renderer keeps the
  // list by keeping this. Without it, the renderer keeps a copy.
  SharedStars stars_owner;
  std::optional<std::span<const Inst>> deep_sky; // present only when the deep-sky list changed
  std::span<const Body> bodies;                  // drawing order (farthest first)
  std::span<const LIn> lines;                    // two vertices a segment
  std::span<const GIn> glyphs;                   // HUD instances in drawing order
  Vec4f sky_camera{};                            // galactic position (light-years); resolved-star radius (light-years)
  float milky_way_brightness = 0.0f;
  float bloom = 0.0f;                            // bloom strength 0..1
  float time = 0.0f;                             // simulation time mod 1000 s, in [0, 1000)
  uint32_t texture_quality = 1;                  // 0, 1 or 2
  float render_scale = 1.0f;
  uint32_t cube_res = 1024;
  float galaxy_steps = 128.0f;
  uint32_t tonemapper = 0;
  float vignette = 0.35f;
  uint32_t vsync = 1;
  bool distant_galaxies = true;
  bool screenshot = false;       // read this frame back
  // The view and the selection have been still for a moment: a renderer
  // that draws a moving scene below the planned size draws this one whole.
  bool still = false;
  bool sky_restart = false;      // adopt the sky camera now and restart the cube refresh
  bool sky_moved = false;        // adopt the sky camera once the running refresh ends
  bool deep_sky_shown = false;   // real deep-sky objects are drawn
  // The chosen data pack, where the bodies' map slots point; null when none.
  std::shared_ptr<const DataPack> data_pack;

  GraphicsSettings settings() const {
    return GraphicsSettings{render_scale, cube_res, galaxy_steps, tonemapper, vignette, vsync, distant_galaxies};
  }
};

// A frame read back: tightly packed 8-bit RGB, rows from the top, at the
// surface's size when the frame was drawn.
struct Screenshot {
  std::vector<uint8_t> rgb;  // width x height x 3 bytes
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace orvessa::render
