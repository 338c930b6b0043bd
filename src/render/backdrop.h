#pragma once
// The scene's backdrop, kept between frames.
//
// The scene pass draws the sky, the deep sky and the stars first, and none
// of them reads the scene's clock or the bodies. Near the galaxy's centre
// some sixty thousand stars are lit in the view, which holds a device that
// renders on the CPU for over a hundred milliseconds a frame; and there a
// black hole's turning disc makes every frame a moving one, the camera
// still. Where pictures are kept, a backdrop drawn the same in two frames in
// a row is copied aside, and each later frame that would draw that same
// backdrop copies it back in place of drawing it. Only the orbit lines and
// the bodies are drawn over it, in the order of one scene pass, so the
// scene is the same to the byte.
#include <cstdint>
#include <optional>

#include "render/frame.h"
#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa::render {

struct Renderer;

// Everything the backdrop's draws read. The sources that are replaced
// whole (the star list, the deep-sky list, the shown sky) count their
// replacements: a new buffer may take a freed one's address.
struct BackdropKey {
  Globals globals{};  // as written for the frame, the clock and the exposure (params.xy) cleared
  DsoU dso{};
  GraphicsSettings settings;
  uint32_t width = 0;  // of "hdr"
  uint32_t height = 0;
  uint64_t star_uploads = 0;
  uint32_t stars_drawn = 0;  // of the last list
  uint64_t deep_sky_uploads = 0;
  uint64_t skies_shown = 0;
  uint32_t drawing = 0;  // scene_pipelines

  // Compared as bytes: the same bytes draw the same backdrop, and a zero of
  // the other sign counts as a change.
  bool same_as(const BackdropKey& other) const;
};

// How a scene pass drawn whole treats its backdrop.
enum class BackdropUse {
  Draw,          // drawn with the rest, in one pass
  DrawAndKeep,   // drawn, then copied aside before the lines and bodies
  Copy,          // the kept one copied in, then the lines and bodies
};

// The choice for a frame whose backdrop is `now`, remembered for the next:
// a backdrop the frame before drew too is kept, and a kept one copied.
class BackdropChoice {
 public:
  BackdropUse next(const BackdropKey& now);

 private:
  std::optional<BackdropKey> kept_;  // what the kept texture holds
  std::optional<BackdropKey> last_;  // the last backdrop drawn or copied
};

// How the scene of `frame`, with its globals as written, treats its
// backdrop when drawn whole on `renderer`: always Draw where no pictures are
// kept. The kept texture is made, at the size of "hdr", when needed.
BackdropUse choose_backdrop(Renderer& renderer, const Globals& written, const RenderFrame& frame);

// Copies "hdr" into the kept backdrop, or the kept backdrop into "hdr".
void encode_keep_backdrop(const Renderer& renderer, const gpu::CommandEncoder& encoder);
void encode_restore_backdrop(const Renderer& renderer, const gpu::CommandEncoder& encoder);

}  // namespace orvessa::render
