// One frame: apply changed settings, take the frame's lists and sky camera,
// acquire the image, upload uniforms and lists, encode every pass into one
// command buffer, submit, present, and read the screenshot back when asked.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

#include "base/log.h"
#include "platform/give_way.h"
#include "platform/memory.h"
#include "platform/startup_mark.h"
#include "render/body_setup.h"
#include "render/device_setup.h"
#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/planet_maps.h"
#include "render/renderer.h"
#include "render/sky_refresh.h"
#include "render/sky_setup.h"
#include "render/star_cover.h"
#include "render/star_cull.h"
#include "render/still_picture.h"
#include "render/whole_steps.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";
// Frames after a finished sky by which its freed memory goes back, whether
// or not the still picture the new sky started is whole by then: some
// seconds on a busy machine.
constexpr uint64_t SKY_MEMORY_WAIT_FRAMES = 150;
// Stars gathered for each write of an upload to "stars": 2 MB.
constexpr size_t STAR_UPLOAD_PIECE = size_t{1} << 16;

// `drawn_scale` is the factor of the view's state on the render-scale
// setting (Renderer::drawn_scale).
void apply_settings(Renderer& r, const GraphicsSettings& wanted, float drawn_scale) {
  const bool targets_stale = drawn_scale != r.drawn_scale;
  r.drawn_scale = drawn_scale;
  if (wanted == r.applied_settings) {
    if (targets_stale) resize_post_targets(r);
    return;
  }
  const GraphicsSettings old = std::exchange(r.applied_settings, wanted);
  if (wanted.vsync != old.vsync) {
    r.surface_config.presentMode = choose_present_mode(wanted.vsync, r.present_modes);
    r.configure_surface();
  }
  // A change this small keeps the targets: their sizes could not change.
  if (targets_stale || std::fabs(wanted.render_scale - old.render_scale) > 1e-4f) resize_post_targets(r);
  if (wanted.cube_res != old.cube_res) {
    // The refresh draws a cube of the new size; the old sky stays on screen
    // until that one is whole.
    r.cube_size = wanted.cube_res;
    r.restart_sky_refresh();
  } else if (std::fabs(wanted.galaxy_steps - old.galaxy_steps) > 0.5f ||
             wanted.distant_galaxies != old.distant_galaxies) {
    r.restart_sky_refresh();
  }
}

// A present list replaces the uploaded one (empty removes it); an absent list keeps it.
template <class T>
void replace_instances(Renderer& r, const std::optional<std::span<const T>>& list, std::string_view label,
                       Buffer& buffer, uint32_t& count) {
  if (!list) return;
  count = static_cast<uint32_t>(list->size());
  if (list->empty()) {
    buffer.reset();
  } else {
    buffer = create_buffer_with_records(r.device, label, WGPUBufferUsage_Vertex, *list);
  }
}

// Uploads the bodies; each gets its map index (0: no map).
std::vector<uint32_t> upload_bodies(Renderer& r, const RenderFrame& frame, std::chrono::steady_clock::time_point now) {
  const uint32_t count = static_cast<uint32_t>(frame.bodies.size());
  if (count > r.bodies_capacity) {
    r.bodies_capacity = grown_capacity(count);
    r.bodies_buffer = create_buffer(r.device, "bodies", uint64_t{r.bodies_capacity} * sizeof(Body),
                                    WGPUBufferUsage_Storage | WGPUBufferUsage_CopyDst);
    if (r.galaxy_cube) create_body_bind_group(r);
  }
  if (frame.texture_quality != r.texture_quality) {
    r.texture_quality = frame.texture_quality;
    forget_planet_maps(r);
  }
  std::vector<uint32_t> map_index = prepare_body_maps(r, frame.bodies, frame.data_pack.get(), now);
  // A body whose map is not loaded draws its procedural surface.
  std::vector<Body> bodies(frame.bodies.begin(), frame.bodies.end());
  for (size_t i = 0; i < bodies.size(); ++i) {
    if (map_index[i] == 0) bodies[i].extra[3] = 0.0f;
  }
  write_buffer(r.queue, r.bodies_buffer, 0, std::span<const Body>(bodies));
  return map_index;
}

// Grows a per-frame list's buffer when `count` records outgrew it.
template <class T>
void make_room(Renderer& r, uint32_t count, std::string_view label, Buffer& buffer, uint32_t& capacity) {
  if (count <= capacity) return;
  capacity = grown_capacity(count);
  buffer = create_buffer(r.device, label, uint64_t{capacity} * sizeof(T),
                         WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst);
}

// Writes a per-frame list into its buffer, growing the buffer first when the
// list outgrew it. An empty list leaves the buffer as it is.
template <class T>
void upload_list(Renderer& r, std::span<const T> list, std::string_view label, Buffer& buffer, uint32_t& capacity) {
  if (list.empty()) return;
  make_room<T>(r, static_cast<uint32_t>(list.size()), label, buffer, capacity);
  write_buffer(r.queue, buffer, 0, list);
}

// The frame's star list becomes the one drawn. The list grows as the star
// batches around a new place come in, to a million stars near the galaxy's
// centre: a copy of it touched 30 MB of fresh memory and held the frame for
// 45-135 ms at a trip's arrival, so a shared list is kept as it is.
void take_star_list(Renderer& r, std::span<const StarIn> list, const SharedStars& owner) {
  if (owner && owner->data() == list.data() && owner->size() == list.size()) {
    const bool replaced = r.shared_stars && r.shared_stars != owner;
    {
      const platform::FreedGoesBack given_back;  // made in the streamer's pools
      r.shared_stars = owner;
    }
    r.copied_stars = {};
    r.all_stars = *r.shared_stars;
    // The set let go of here was the last of the old one; its packed lists
    // and what the streamer's threads made it with lie free in their pools.
    // Given back now, before the next batch is built beside the new set,
    // they took 20-25 MB off every place a trip arrives at.
    if (replaced) platform::release_free_memory();
    return;
  }
  r.shared_stars.reset();
  r.copied_stars.assign(list.begin(), list.end());
  r.all_stars = r.copied_stars;
}

// Uploads the stars of the list that can be lit under `g` and reach into its
// view, when the list, the camera, the view or the gains changed and with
// them the stars chosen.
void upload_lit_stars(Renderer& r, const Globals& g, bool list_changed) {
  StarCullKey key;
  std::copy(g.view_proj.begin(), g.view_proj.end(), key.begin());
  const std::array<float, 8> rest = {g.cam_stars[0], g.cam_stars[1], g.cam_stars[2], g.params[2],
                                     g.params[3],    g.params2[0],   g.screen[2],    g.screen[3]};
  std::copy(rest.begin(), rest.end(), key.begin() + 16);
  if (!list_changed && key == r.star_cull_key) return;
  r.star_cull_key = key;
  // Both lists keep their room from frame to frame: made anew, each moving
  // frame near the galaxy's centre wrote megabytes of fresh memory.
  std::vector<uint32_t>& lit = r.star_choice;
  if (r.cull_stars) {
    lit_stars(r.all_stars, g, lit);
  } else {
    lit.resize(r.all_stars.size());
    std::iota(lit.begin(), lit.end(), 0u);
  }
  if (!list_changed && lit == r.lit_star_indices) return;
  std::swap(r.lit_star_indices, lit);
  const std::span<const uint32_t> chosen = r.lit_star_indices;
  if (chosen.empty()) {
    r.stars_buffer.reset();
    r.stars_capacity = 0;
  } else {
    make_room<StarIn>(r, static_cast<uint32_t>(chosen.size()), "stars", r.stars_buffer, r.stars_capacity);
  }
  // Gathered a piece at a time: near the galaxy's centre nearly every star
  // of the set is chosen, and a copy of the whole choice kept for the next
  // upload held 20-30 MB for as long as the program ran.
  std::vector<StarIn>& piece = r.star_upload;
  for (size_t begin = 0; begin < chosen.size(); begin += STAR_UPLOAD_PIECE) {
    const size_t end = std::min(chosen.size(), begin + STAR_UPLOAD_PIECE);
    piece.clear();
    for (size_t k = begin; k < end; ++k) piece.push_back(r.all_stars[chosen[k]]);
    write_buffer(r.queue, r.stars_buffer, begin * sizeof(StarIn), std::span<const StarIn>(piece));
  }
  r.star_count = static_cast<uint32_t>(chosen.size());
  ++r.star_uploads;
}

// How many of the uploaded stars the frame draws. On a device that renders
// on the CPU, the driver sets up every star's triangle on one thread, and a
// frame larger than any before does so in memory it takes anew: at a trip's
// arrival near the galaxy's centre, 60,000 stars drawn at once held that
// frame for 260-280 ms on two CPUs. There each frame draws at most
// STAR_SURGE stars more than the last, the list's first ones first, so the
// new place's stars come in over a few frames, as they do while streamed.
// A screenshot draws them all.
void reveal_stars(Renderer& r, bool screenshot) {
  if (!r.paces_draws || screenshot) {
    r.stars_drawn = r.star_count;
    return;
  }
  r.stars_drawn = std::min(r.star_count, r.stars_drawn + STAR_SURGE);
}

// How the frame draws its scene (still_picture.h). Where a still view is
// drawn as a moving one and no picture is kept, there is nothing to choose.
SceneDraw choose_scene_draw(Renderer& r, const RenderFrame& frame) {
  if (r.scene_scale == 1.0f && !r.keeps_still_pictures) return SceneDraw::Moving;
  return r.still_scene.next(frame.still, r.keeps_still_pictures, scene_key(r, frame));
}

// What the frame draws of a still view that keeps its picture: one step of
// a whole picture drawn over several frames, while the kept picture shows
// (`draw` becomes Kept); when a screenshot wants the scene's targets whole,
// all of it now (`draw` becomes Whole).
WholeStep choose_whole_step(Renderer& r, const RenderFrame& frame, SceneDraw& draw) {
  if (!r.keeps_still_pictures) return {};
  if (draw == SceneDraw::Moving) {
    r.whole_steps.reset();
    r.picture_shown = false;
    return {};
  }
  if (prepare_still_picture(r)) r.picture_shown = false;
  if (frame.screenshot && (draw == SceneDraw::Whole || r.whole_steps.busy())) {
    r.whole_steps.reset();
    draw = SceneDraw::Whole;
    return {};
  }
  // What the scene could not draw before (a pipeline that has just come:
  // Earth, the deep sky) shows at once at the moving size, not only once the
  // bands of the whole picture are done.
  const uint32_t drawing = scene_pipelines(r);
  if (draw == SceneDraw::Whole && drawing != r.shown_drawing) r.picture_shown = false;
  // The bands cover the rows of "hdr" at the planned size, which the render
  // scale makes more than the window's (above 1) or fewer.
  const auto [width, height] =
      planned_scene_size(r.surface_config.width, r.surface_config.height, frame.render_scale);
  const uint32_t rows = whole_step_rows(width, r.draw_pace.band_pixels(r.whole_step_pixels));
  const WholeStep step = r.whole_steps.next(draw, r.picture_shown, height, rows);
  using Kind = WholeStep::Kind;
  if (step.kind == Kind::Bridge) r.shown_drawing = drawing;
  if (step.kind == Kind::Rows && step.first_row == 0) r.whole_drawing = drawing;
  if (step.kind == Kind::Output) r.shown_drawing = r.whole_drawing;
  if (step.kind != Kind::None) draw = SceneDraw::Kept;
  return step;
}

}  // namespace

std::optional<Screenshot> Renderer::render_frame(const RenderFrame& frame) {
  const Procs& p = procs();
  const auto started = frame_clock();
  // The frames go on without bodies until the library's workers have
  // created their pipeline (started in the set-up). The driver compiles its
  // code at its first draw, which waits for the warm-up to have put that
  // code in the driver's cache (pipeline_warm), so creating it need not.
  if (bodies_on_workers && !pipelines.bodies) take_body_pipeline(*this);
  // The warm-up compiles the bodies at the frames' own priority (draw_pace.h).
  if (paces_draws) draw_pace.share_cpu(!pipeline_warm(PipelineId::Bodies));
  if (frame.stars) take_star_list(*this, *frame.stars, frame.stars_owner);
  const uint32_t stars_before = star_count;
  upload_lit_stars(*this, frame.globals, frame.stars.has_value());
  if (paces_draws && star_count > stars_before + STAR_SURGE)
    platform::frames_give_way().hold_from(platform::GiveWay::Clock::now());
  reveal_stars(*this, frame.screenshot);
  SceneDraw draw = choose_scene_draw(*this, frame);
  const WholeStep step = choose_whole_step(*this, frame, draw);
  using Step = WholeStep::Kind;
  const bool moving_size = draw == SceneDraw::Moving || step.kind == Step::Bridge;
  showed_kept_picture = draw == SceneDraw::Kept && step.kind == Step::None;
  apply_settings(*this, frame.settings(), moving_size ? moving_scale() : 1.0f);
  time = frame.time;
  take_sky_camera(*this, frame);

  SurfaceFrame image = output.acquire();
  // A frame that draws nothing may have been the one to draw the kept
  // picture: the next still frame starts it again.
  const auto skipped = [this] {
    still_scene.forget_picture();
    whole_steps.reset();
    picture_shown = false;
    return std::nullopt;
  };
  switch (acquire_action(image.status)) {
    case AcquireAction::Draw: break;
    case AcquireAction::Reconfigure: configure_surface(); return skipped();
    case AcquireAction::Skip:
      log::warn(LOG_TARGET, "surface error: {}", surface_error_name(image.status));
      return skipped();
  }
  if (!image.texture) {
    log::warn(LOG_TARGET, "surface error: {}", "Other");
    return skipped();
  }
  const TextureView view = create_view(image.texture);

  // The hidden star by its place among the uploaded ones.
  Globals globals = frame.globals;
  globals.cam_stars[3] = lit_index_of(lit_star_indices, frame.globals.cam_stars[3]);
  // The bands of one whole picture share its clock, so that no seam shows
  // where the shading's noise moved between them.
  if (step.kind == Step::Rows) {
    if (step.first_row == 0) whole_clock = globals.params[0];
    globals.params[0] = whole_clock;
  }
  // Drawn smaller than planned, the shaders learn the target's own size
  // (see target_scale in the prelude); the planned size stays in xy.
  if (drawn_scale != 1.0f) {
    globals.screen[2] = 1.0f / static_cast<float>(post.hdr_width);
    globals.screen[3] = 1.0f / static_cast<float>(post.hdr_height);
  }
  // A black hole has no map: the body pass draws it with the bind group of
  // bodies without maps.
  if (covers_stars) globals.star_cover = star_cover(frame.bodies, draws_bodies() && default_body_bind_group);
  write_record(queue, globals_buffer, globals);
  write_record(queue, dso_uniform, frame.dso);
  replace_instances(*this, frame.deep_sky, "deep sky", deep_sky_buffer, deep_sky_count);
  if (frame.deep_sky) ++deep_sky_uploads;
  if (frame.deep_sky_shown != deep_sky_shown) {
    deep_sky_shown = frame.deep_sky_shown;
    restart_sky_refresh();
  }
  advance_sky_worker(*this);
  std::vector<uint32_t> map_index;
  if (!frame.bodies.empty()) {
    map_index = upload_bodies(*this, frame, started);
  } else {
    // Maps of bodies no longer drawn are given back in frames without bodies too.
    (void)prepare_body_maps(*this, {}, frame.data_pack.get(), started);
  }
  upload_list(*this, frame.lines, "lines", lines_buffer, lines_capacity);
  upload_list(*this, frame.glyphs, "glyphs", glyphs_buffer, glyphs_capacity);
  const float w = static_cast<float>(surface_config.width), h = static_cast<float>(surface_config.height);
  write_record(queue, hud_uniform, Hud{{w, h, 1.0f / w, 1.0f / h}, hud_atlas});

  WGPUCommandEncoderDescriptor encoder_descriptor;
  encoder_descriptor.label = to_wgpu("frame");
  const CommandEncoder encoder(p.device_create_command_encoder(device.get(), &encoder_descriptor));
  const uint32_t glyphs = static_cast<uint32_t>(frame.glyphs.size());
  const GraphicsSettings& s = applied_settings;
  // Where pictures are kept, every frame of a still view shows the kept
  // picture under its HUD, after drawing into it when the frame draws the
  // scene whole, at the moving size as a stand-in, or the last step of a
  // whole picture.
  const bool shows_picture = keeps_still_pictures && draw != SceneDraw::Moving;
  const bool full_scene = draw != SceneDraw::Kept || step.kind == Step::Bridge;
  const bool draws_output = full_scene || step.kind == Step::Output;
  std::optional<CubeBand> band;
  if (full_scene || step.kind == Step::Rows) {
    // A GPU draws the band with the frame, before the scene.
    if (!band_pacing.measured && !sky_worker) band = encode_cube_refresh(*this, encoder);
    std::optional<SceneRows> rows;
    if (step.kind == Step::Rows) rows = SceneRows{step.first_row, step.rows};
    const BackdropUse backdrop = rows ? BackdropUse::Draw : choose_backdrop(*this, globals, frame);
    encode_scene(*this, encoder, frame, map_index, rows, backdrop);
  }
  if (full_scene) encode_bloom(*this, encoder);
  if (step.kind == Step::BloomDown) encode_bloom_down(*this, encoder);
  if (step.kind == Step::BloomUp) encode_bloom_up(*this, encoder);
  if (draws_output) {
    write_record(queue, post.tonemap_step.uniform,
                 output_post_uniform(post.hdr_width, post.hdr_height, frame.bloom, manual_srgb, s.vignette, time,
                                     s.tonemapper));
    encode_output(*this, encoder, shows_picture ? still_picture_view.get() : view.get(), shows_picture ? 0 : glyphs);
    if (shows_picture) picture_shown = true;
  }
  if (shows_picture) encode_kept_picture(*this, encoder, image.texture.get(), view.get(), glyphs);
  std::optional<ScreenshotCopy> copy;
  if (frame.screenshot) {
    // Its target is RGBA8 unorm, so this pass always encodes sRGB itself.
    write_record(queue, post.screenshot_step.uniform,
                 output_post_uniform(post.hdr_width, post.hdr_height, frame.bloom, true, s.vignette, time,
                                     s.tonemapper));
    copy = encode_screenshot(*this, encoder);
  }

  submit(queue, encoder);
  output.present();
  if (paces_draws) {
    // The software driver draws in the submission and the presentation.
    const double ms = std::chrono::duration<double, std::milli>(frame_clock() - started).count();
    if (draw == SceneDraw::Moving) draw_pace.moving_frame(ms, scene_scale);
    if (step.kind == Step::Rows) draw_pace.band_frame(ms, whole_step_pixels);
    // The sky and star workers hold back while frames are this slow.
    if (ms > SLOW_FRAME_MS) platform::frames_give_way().hold_from(platform::GiveWay::Clock::now());
  }
  // From the next frame on, the passes sample the finished cube.
  if (band && band->finished) finish_sky_refresh(*this);

  // A warm-up drawn in helper processes leaves nothing in this one's pools.
  const bool warming_here = warmup && warmup->in_this_process();
  finish_warmup();
  const bool first = frames_presented++ == 0;
  if (first) {
    log::info(LOG_TARGET, "First universe frame presented");
    platform::startup_mark("first frame");
  }
  // What the set-up's shader compiles and the first frame's driver code
  // freed, 7-8 MB, goes back here, while the window is still hidden and no
  // frame on screen waits for it. A trim walks the allocator's pools holding
  // each one's lock and flushes the page tables of every CPU the process
  // runs on for each block it gives back: on two busy cores one beside the
  // first frames shown held a frame for 250 ms.
  if (first) platform::release_free_memory_now();
  // A warm-up drawn in this process leaves hundreds of megabytes free in the
  // pools of its threads, a long compile that ends later its own hundred:
  // on two busy cores the others ran for tens of seconds more, and 30 s
  // after the start the pools held 190 MB free.
  const uint32_t warmed = warmup ? warmup->done_count() : 0;
  const bool compile_ended = warming_here && !first && warmed > warmed_pipelines;
  warmed_pipelines = warmed;
  if ((warming_here && !warmup) || compile_ended) platform::release_free_memory();
  // A finished sky's freed memory goes back beside the frames that show the
  // kept picture, once the one the new sky started is whole, not beside the
  // frames that draw it: beside one, on two busy cores, the trim held it
  // for 290 ms.
  if (sky_memory_from_frame &&
      frees_beside_kept_picture(*sky_memory_from_frame, frames_presented, whole_steps, SKY_MEMORY_WAIT_FRAMES)) {
    sky_memory_from_frame.reset();
    platform::release_free_memory();
  }
  if (band_pacing.measured) draw_timed_band(*this);
  draw_small_sky_band(*this);
  if (!copy) return std::nullopt;
  Result<Screenshot> shot = read_screenshot(*this, *copy);
  if (!shot.ok()) {
    log::error(LOG_TARGET, "The screenshot could not be read back: {}", shot.error());
    return std::nullopt;
  }
  return std::move(*shot);
}

}  // namespace orvessa::render
