#include "render/still_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"

namespace orvessa::render {

using namespace gpu;

namespace {

// The same bits (NaN included), or within `fraction` of its size.
bool value_moved(float a, float b, float fraction = VALUE_TOLERANCE) {
  if (std::memcmp(&a, &b, sizeof a) == 0) return false;
  return !(std::fabs(a - b) <= fraction * std::max(std::fabs(a), std::fabs(b)));
}

bool values_moved(const Vec4f& a, const Vec4f& b, size_t from = 0) {
  for (size_t i = from; i < 4; ++i)
    if (value_moved(a[i], b[i])) return true;
  return false;
}

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Three values moved together by more than `tolerance` (NaN moves).
bool xyz_moved_by(const float* a, const float* b, float tolerance) {
  if (std::memcmp(a, b, 3 * sizeof(float)) == 0) return false;
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return !(length3(d) <= tolerance);
}

// A vector's direction turned by more than `angle` radians (the vector's
// length changing by that fraction counts too).
bool turned(const float* a, const float* b, float angle) {
  return xyz_moved_by(a, b, angle * std::max(length3(a), length3(b)));
}

// A line vertex's direction (only its direction counts) turned by more than `angle` radians.
bool line_turned(const Vec4f& a, const Vec4f& b, float angle) {
  if (std::memcmp(a.data(), b.data(), 3 * sizeof(float)) == 0) return false;
  const float la = length3(a.data()), lb = length3(b.data());
  if (!(la > 0.0f && lb > 0.0f)) return true;
  const float d[3] = {a[0] / la - b[0] / lb, a[1] / la - b[1] / lb, a[2] / la - b[2] / lb};
  return !(length3(d) <= angle);
}

// How much of a pixel a change may move what it draws before it shows; a
// body seen as a point (under two pixels across), which only moves, may move
// twice that.
constexpr float SHOWS_PX = 0.25f;
constexpr float POINT_SHOWS_PX = 0.5f;
constexpr float POINT_RADIUS_PX = 1.0f;
// How far the body shader's slowest patterns drift per second of the
// bodies' animation time (rot2.w), in body radii: clouds turn 2.1e-6 turns a
// second (1.3e-5 radians), gas giants' bands are carried 1e-5 noise units a
// second, a star's granulation 0.002 units of a noise 180 times finer.
constexpr float ANIMATION_DRIFT = 1.4e-5f;
// How fast the accretion disc of a black hole turns with the scene's clock
// (params.x), radians a second at its inner edge.
constexpr float DISC_TURN = 1.05f;

// `pixel` is the angle of one planned pixel.
bool body_moved(const Body& a, const Body& b, float pixel) {
  // The body's outer radius on screen, in pixels: what a turn of its own frame moves most.
  const float lever = std::max(b.info[3] * std::max(b.info[0], 1.0f), 1.0f);
  const float turn = SHOWS_PX / lever;
  const float shift = b.info[3] < POINT_RADIUS_PX ? POINT_SHOWS_PX : SHOWS_PX;
  if (turned(a.center.data(), b.center.data(), shift * pixel) || value_moved(a.center[3], b.center[3], turn))
    return true;
  // Its outer radius, kind and seed; its angular radius in pixels.
  for (size_t i = 0; i < 3; ++i)
    if (value_moved(a.info[i], b.info[i])) return true;
  if (std::memcmp(&a.info[3], &b.info[3], sizeof(float)) != 0 && !(std::fabs(a.info[3] - b.info[3]) <= SHOWS_PX))
    return true;
  for (const Vec4f Body::*row : {&Body::rot0, &Body::rot1, &Body::rot2, &Body::light, &Body::cam, &Body::occ0,
                                  &Body::occ1})
    if (turned((a.*row).data(), (b.*row).data(), turn)) return true;
  // |o|^2 - 1 and the distance in radii: the size on screen.
  if (value_moved(a.rot0[3], b.rot0[3], turn) || value_moved(a.rot1[3], b.rot1[3], turn)) return true;
  if (std::fabs(a.rot2[3] - b.rot2[3]) * ANIMATION_DRIFT * lever > SHOWS_PX) return true;
  if (value_moved(a.cam[3], b.cam[3]) || value_moved(a.light[3], b.light[3]) || value_moved(a.occ0[3], b.occ0[3]) ||
      value_moved(a.occ1[3], b.occ1[3]))
    return true;
  for (const Vec4f Body::*look : {&Body::light_col, &Body::col0, &Body::col1, &Body::col2, &Body::atmo0,
                                   &Body::atmo1, &Body::atmo2, &Body::ring, &Body::ring_col, &Body::extra,
                                   &Body::cloud_col})
    if (values_moved(a.*look, b.*look)) return true;
  return false;
}

bool globals_moved(const Globals& a, const Globals& b, float disc_lever) {
  const float pixel = b.params2[1];
  for (size_t c = 0; c < 4; ++c) {
    if (turned(&a.view_proj[4 * c], &b.view_proj[4 * c], SHOWS_PX * pixel) ||
        value_moved(a.view_proj[4 * c + 3], b.view_proj[4 * c + 3], SHOWS_PX * pixel) ||
        turned(&a.inv_view_proj[4 * c], &b.inv_view_proj[4 * c], SHOWS_PX * pixel) ||
        value_moved(a.inv_view_proj[4 * c + 3], b.inv_view_proj[4 * c + 3], SHOWS_PX * pixel))
      return true;
  }
  if (xyz_moved_by(a.cam_stars.data(), b.cam_stars.data(), PLACE_TOLERANCE_LY) || a.cam_stars[3] != b.cam_stars[3])
    return true;
  if (values_moved(a.screen, b.screen) || values_moved(a.params2, b.params2)) return true;
  if (std::fabs(a.params[0] - b.params[0]) * DISC_TURN * disc_lever > SHOWS_PX) return true;
  return values_moved(a.params, b.params, 1);
}

}  // namespace

uint32_t scene_pipelines(const Renderer& r) {
  const Pipelines& p = r.pipelines;
  return (p.sky ? 1u : 0u) | (p.deep_sky && r.pipeline_warm(PipelineId::DeepSky) ? 2u : 0u) | (p.stars ? 4u : 0u) |
         (p.orbits ? 8u : 0u) | (r.draws_bodies() ? 16u : 0u);
}

SceneKey scene_key(const Renderer& r, const RenderFrame& frame) {
  SceneKey k;
  k.globals = frame.globals;
  k.dso = frame.dso;
  k.bodies.assign(frame.bodies.begin(), frame.bodies.end());
  k.lines.assign(frame.lines.begin(), frame.lines.end());
  k.settings = frame.settings();
  k.bloom = frame.bloom;
  k.deep_sky_shown = frame.deep_sky_shown;
  k.surface_width = r.surface_config.width;
  k.surface_height = r.surface_config.height;
  k.star_uploads = r.star_uploads;
  k.stars_drawn = r.stars_drawn;
  k.deep_sky = r.deep_sky_buffer.get();
  k.deep_sky_count = r.deep_sky_count;
  k.sky = r.galaxy_cube ? static_cast<const void*>(r.galaxy_cube->texture.get()) : nullptr;
  for (const auto& [slot, entry] : r.planet_maps) k.maps_loaded += entry.state == MapState::Loaded ? 1 : 0;
  k.map_generation = r.map_generation;
  k.drawing = scene_pipelines(r);
  return k;
}

bool scene_differs(const SceneKey& a, const SceneKey& b) {
  if (a.bodies.size() != b.bodies.size() || a.lines.size() != b.lines.size() || a.settings != b.settings ||
      a.bloom != b.bloom || a.deep_sky_shown != b.deep_sky_shown || a.surface_width != b.surface_width ||
      a.surface_height != b.surface_height || a.star_uploads != b.star_uploads || a.stars_drawn != b.stars_drawn ||
      a.deep_sky != b.deep_sky || a.deep_sky_count != b.deep_sky_count || a.sky != b.sky ||
      a.maps_loaded != b.maps_loaded || a.map_generation != b.map_generation || a.drawing != b.drawing)
    return true;
  const float pixel = b.globals.params2[1];
  // The scene's clock turns the accretion discs of black holes; elsewhere it
  // only moves the shading's noise.
  float disc_lever = 0.0f;
  for (const Body& body : b.bodies)
    if (black_hole(body)) disc_lever = std::max(disc_lever, body.info[3] * body.info[0]);
  if (globals_moved(a.globals, b.globals, disc_lever)) return true;
  if (xyz_moved_by(a.dso.cam.data(), b.dso.cam.data(), PLACE_TOLERANCE_LY) || value_moved(a.dso.cam[3], b.dso.cam[3]) ||
      values_moved(a.dso.params, b.dso.params))
    return true;
  for (size_t i = 0; i < a.bodies.size(); ++i)
    if (body_moved(a.bodies[i], b.bodies[i], pixel)) return true;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (line_turned(a.lines[i].pos, b.lines[i].pos, SHOWS_PX * pixel) || values_moved(a.lines[i].color, b.lines[i].color))
      return true;
  return false;
}

SceneDraw StillScene::next(bool view_still, bool keep, const SceneKey& now) {
  const bool changed = !last_ || scene_differs(*last_, now);
  changes_ = ((changes_ << 1) | (changed ? 1u : 0u)) & ((1u << CHANGE_WINDOW) - 1);
  last_ = now;
  if (!view_still || static_cast<uint32_t>(std::popcount(changes_)) >= CHANGING) {
    kept_.reset();
    return SceneDraw::Moving;
  }
  if (!keep) return SceneDraw::Whole;
  if (kept_ && !scene_differs(*kept_, now)) return SceneDraw::Kept;
  kept_ = now;
  return SceneDraw::Whole;
}

bool prepare_still_picture(Renderer& r) {
  const WGPUSurfaceConfiguration& c = r.surface_config;
  if (r.still_picture && r.still_picture_width == c.width && r.still_picture_height == c.height) return false;
  r.still_picture_view.reset();
  WGPUTextureDescriptor d;
  d.label = to_wgpu("still picture");
  d.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
  d.size = {c.width, c.height, 1};
  d.format = c.format;
  r.still_picture = Texture(procs().device_create_texture(r.device.get(), &d));
  r.still_picture_view = create_view(r.still_picture);
  r.still_picture_width = c.width;
  r.still_picture_height = c.height;
  return true;
}

void encode_kept_picture(const Renderer& r, const CommandEncoder& encoder, WGPUTexture image, WGPUTextureView view,
                         uint32_t glyph_count) {
  encode_copy_whole(encoder, r.still_picture.get(), image, r.still_picture_width, r.still_picture_height);
  encode_hud(r, encoder, view, glyph_count);
}

}  // namespace orvessa::render
