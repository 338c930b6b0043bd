#pragma once
// A still view's picture, kept and shown again under each frame's HUD.
//
// On a device that renders on the CPU a frame drawn whole at the window's
// size costs several times one at half size, nearly all of it in the scene,
// its bloom and its tone mapping. While the view is still those passes draw
// the same picture frame after frame, or one that differs by less than
// shows: there the renderer keeps the tone-mapped picture and shows it again
// with the frame's HUD on top, and draws the scene anew only once something
// in it has changed by more than shows (a tenth of a pixel, a fraction of a
// percent of brightness). A scene that changes from frame to frame (a fast
// clock, an exposure still settling, a sky being drawn into the shown cube)
// is drawn at the moving view's size every frame, like a moving view.
//
// Every input of the scene, bloom and output passes belongs to SceneKey: an
// input added to those passes must join it, or a kept picture would not show
// its changes.
#include <cstdint>
#include <optional>
#include <vector>

#include "render/frame.h"
#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa::render {

struct Renderer;

// What one frame's scene, bloom and output passes draw from.
struct SceneKey {
  Globals globals{};
  DsoU dso{};
  std::vector<Body> bodies;
  std::vector<LIn> lines;
  GraphicsSettings settings;
  float bloom = 0.0f;
  bool deep_sky_shown = false;
  uint32_t surface_width = 0;
  uint32_t surface_height = 0;
  uint64_t star_uploads = 0;          // star lists uploaded so far
  uint32_t stars_drawn = 0;           // and how many of the last the frames draw
  const void* deep_sky = nullptr;     // the deep-sky buffer, and its count
  uint32_t deep_sky_count = 0;
  const void* sky = nullptr;          // the shown galaxy cube
  uint64_t maps_loaded = 0;           // planet maps loaded, and the table's generation
  uint64_t map_generation = 0;
  uint32_t drawing = 0;               // the scene's pipelines that can draw (scene_pipelines)
};

// Which of the scene pass's pipelines exist and are warm, one bit each (sky,
// deep sky, stars, orbits, bodies): one that arrives, the bodies' a second
// after the first frame on the software driver, changes the picture.
uint32_t scene_pipelines(const Renderer& renderer);

// The key of the scene `frame` draws on `renderer` as it is now.
SceneKey scene_key(const Renderer& renderer, const RenderFrame& frame);

// Brightness, colour and other values of the scene changed by less than this
// fraction of themselves do not show.
inline constexpr float VALUE_TOLERANCE = 5e-4f;
// The camera's place among the stars and the deep-sky objects (light-years):
// a star a tenth of a light-year away shifts by less than a tenth of a pixel.
inline constexpr float PLACE_TOLERANCE_LY = 1e-5f;

// Whether the scene of `now` differs from that of `then` by a change that
// shows: another list, buffer, sky, setting or size, a brightness or colour
// changed by more than VALUE_TOLERANCE, or anything moved by more than a
// small part of a planned pixel (params2.y of the scene uniform): a direction
// toward a body or along a line, a turn of a body's own frame or of its light
// at the body's size on screen, the drift of its patterns with the bodies'
// animation time. The scene's clock (params.x) turns only the accretion discs
// of black holes; elsewhere it moves the shading's noise, which does not count.
bool scene_differs(const SceneKey& then, const SceneKey& now);

// How a frame draws its scene.
enum class SceneDraw {
  Moving,  // at the moving view's size, straight into the frame
  Whole,   // at the planned size; into the kept picture when pictures are kept
  Kept,    // the kept picture again, under the frame's HUD
};

// Decides frame by frame, from the view's stillness and the scene's key.
class StillScene {
 public:
  // The scene counts as changing while it differed from the frame before in
  // at least this many of the last CHANGE_WINDOW frames.
  static constexpr uint32_t CHANGE_WINDOW = 4;
  static constexpr uint32_t CHANGING = 2;

  // `keep`: the renderer keeps pictures (else a still scene is drawn whole
  // every frame). Whole means the caller draws the picture of `now`.
  SceneDraw next(bool view_still, bool keep, const SceneKey& now);
  // Nothing kept any more (the picture's texture was made anew).
  void forget_picture() { kept_.reset(); }

 private:
  std::optional<SceneKey> last_;  // the frame before's
  std::optional<SceneKey> kept_;  // the kept picture's
  uint32_t changes_ = 0;          // bit i: the scene differed from the frame before, i frames ago
};

// The kept picture: the tone-mapped scene without the HUD, at the surface's
// size and format; made (black) when there is none of that size and format.
// Whether it was made anew, so that nothing is kept in it yet.
bool prepare_still_picture(Renderer& renderer);

// Copies the kept picture into the frame's image, then draws the HUD over it.
void encode_kept_picture(const Renderer& renderer, const gpu::CommandEncoder& encoder, gpu::WGPUTexture image,
                         gpu::WGPUTextureView view, uint32_t glyph_count);

}  // namespace orvessa::render
