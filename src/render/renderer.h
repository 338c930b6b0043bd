#pragma once
// The renderer: the GPU device, every long-lived GPU object of the program,
// and the frame state that render_frame carries from one frame to the next.
//
// Set-up (Renderer::create, renderer.cpp) makes everything whose code exists;
// the passes that later work adds plug in through sky_setup.h (sky, stars,
// orbits, galaxy cube, deep sky), hud_setup.h (bodies, HUD text) and
// planet_maps.h (data-pack planet maps).
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.h"
#include "base/result.h"
#include "render/backdrop.h"
#include "render/draw_pace.h"
#include "render/font_atlas.h"
#include "render/frame.h"
#include "render/galaxy_cube.h"
#include "render/gpu/blob_cache.h"
#include "render/gpu/handle.h"
#include "render/gpu_records.h"
#include "render/output.h"
#include "render/pipelines.h"
#include "render/planet_maps.h"
#include "render/post.h"
#include "render/shader_warmup.h"
#include "render/sky_worker.h"
#include "render/still_picture.h"
#include "render/texture_worker.h"
#include "render/whole_steps.h"
#include "render/window.h"

namespace orvessa::render {

// Initial room of the per-frame lists, in records.
inline constexpr uint32_t INITIAL_BODIES = 64;
inline constexpr uint32_t INITIAL_LINE_VERTICES = 4096;
inline constexpr uint32_t INITIAL_GLYPHS = 4096;
// The galaxy cube's edge at set-up.
inline constexpr uint32_t INITIAL_CUBE_SIZE = 1024;

// What an offscreen renderer draws into in place of a window's surface (tests
// and benchmarks): an image of this size and format.
struct OffscreenTarget {
  uint32_t width = 0;
  uint32_t height = 0;
  gpu::WGPUTextureFormat format = gpu::WGPUTextureFormat::BGRA8UnormSrgb;
};

struct PipelineLayouts {
  gpu::PipelineLayout globals;  // "globals layout"
  gpu::PipelineLayout sky;
  gpu::PipelineLayout body;
  gpu::PipelineLayout galaxy;
  gpu::PipelineLayout post;
  gpu::PipelineLayout text;
  gpu::PipelineLayout dso;
};

// A sky camera waiting for the running cube refresh to end.
struct PendingSky {
  Vec4f camera{};  // light-years; resolved-star radius
  float brightness = 0.0f;
};

struct Renderer {
  // Members are released in the reverse of this order: the window outlives
  // everything, the device outlives every object made with it, and the output
  // (the window's surface) is released first of all. A surface released after
  // its device crashes inside the GPU library.

  WindowHandle window;     // keeps the window alive (empty offscreen)
  gpu::Instance instance;  // kept for waiting on the GPU (read-backs)
  // The device's compiled shaders between runs (windows only); shared with the
  // shader warm-up's workers, which may outlive the renderer.
  std::shared_ptr<gpu::BlobCache> blob_cache;
  gpu::Device device;
  gpu::Queue queue;
  // A first start on the software driver: the pipelines with long compiles
  // (bodies, galaxy cube, deep sky) are drawn once the warm-up has compiled
  // them, so that the frames never wait seconds for it.
  std::unique_ptr<ShaderWarmup> warmup;
  platform::Path warm_marker;  // written when the warm-up has drawn every pipeline; empty: none kept
  // The program's own window on a driver that renders on the CPU, where the
  // pipelines are created one after another: the bodies' pipeline, the
  // largest part of the set-up there, is created on the GPU library's
  // workers while the set-up and the first frames go on (see set_up).
  bool bodies_on_workers = false;

  std::string adapter_description;               // "{name} ({back end})"
  gpu::WGPUSurfaceConfiguration surface_config;  // size in physical pixels, format, present mode
  std::vector<gpu::WGPUPresentMode> present_modes;
  bool manual_srgb = false;      // the surface format is not sRGB: the output pass encodes itself
  float scene_scale = 1.0f;      // factor on the render-scale setting while the view moves (scene_scale_for, post.h)
  float drawn_scale = 1.0f;      // the factor of the present targets: 1 while the view is still, else moving_scale()
  // In the program's window on a device that renders on the CPU, a moving
  // view is drawn smaller and a whole picture's bands narrower while such
  // frames are slow (draw_pace.h).
  bool paces_draws = false;
  DrawPace draw_pace;
  // What times the frames for the pace.
  std::chrono::steady_clock::time_point (*frame_clock)() = &std::chrono::steady_clock::now;
  bool bc_textures = false;      // the device samples BC1, BC4 and BC5 textures
  uint32_t max_texture_size = 0; // min(adapter's largest 2-D texture, 16384)

  gpu::Sampler linear_clamp;     // "linear clamp"
  gpu::Sampler planet_sampler;   // "planet maps"
  gpu::BindGroupLayout globals_layout;  // "globals bgl"
  gpu::BindGroupLayout sky_layout;      // "sky bgl"
  gpu::BindGroupLayout body_layout;     // "body bgl"
  gpu::BindGroupLayout dso_layout;      // "dso bgl"
  gpu::BindGroupLayout galaxy_layout;   // "galaxy bgl"
  gpu::BindGroupLayout post_layout;     // "post bgl"
  gpu::BindGroupLayout text_layout;     // "text bgl"
  PipelineLayouts pipeline_layouts;
  ShaderModules modules;
  Pipelines pipelines;
  PipelineBatch pipeline_batch;  // set-up only
  // The bodies' pipeline while the library's workers create it (bodies_on_workers).
  WorkerPipeline body_pipeline;

  gpu::Buffer globals_buffer;    // "globals", one Globals
  gpu::BindGroup globals_bind_group;
  std::array<gpu::Buffer, CUBE_FACES> face_uniforms;   // "face uniform", one Face each
  std::array<gpu::BindGroup, CUBE_FACES> face_bind_groups;
  gpu::Buffer bodies_buffer;     // "bodies", storage
  uint32_t bodies_capacity = 0;
  gpu::Texture no_map_texture;   // "no map": 4 x 4 mid-grey, half alpha
  gpu::TextureView no_map_view;
  gpu::Buffer dso_uniform;       // "dso uniform", one DsoU
  gpu::BindGroup dso_bind_group;
  gpu::Buffer lines_buffer;      // "lines", LIn vertices
  uint32_t lines_capacity = 0;
  gpu::Buffer glyphs_buffer;     // "glyphs", GIn instances
  uint32_t glyphs_capacity = 0;
  gpu::Buffer hud_uniform;       // "hud uniform", one Hud
  gpu::Buffer font_atlas;        // "font atlas", storage: the baked font (hud_objects.h)
  gpu::BindGroup text_bind_group;       // "text bg": "hud uniform" and "font atlas"
  Vec4f hud_atlas = {FONT_ATLAS_WIDTH, FONT_ATLAS_HEIGHT, FONT_CELL_WIDTH, FONT_CELL_HEIGHT};  // texels
  gpu::Buffer stars_buffer;      // "stars": the stars of the list that can be lit (star_cull.h)
  uint64_t star_uploads = 0;     // star lists written into "stars" so far
  uint32_t stars_capacity = 0;
  uint32_t star_count = 0;       // of them in "stars"
  uint32_t stars_drawn = 0;      // the first of them the frames draw (reveal_stars)
  std::span<const StarIn> all_stars;          // the frame's star list, as last given
  SharedStars shared_stars;                   // what holds all_stars, when the frame shared it
  std::vector<StarIn> copied_stars;           // else a copy of it
  std::vector<uint32_t> lit_star_indices;     // which of them are in "stars"
  std::vector<uint32_t> star_choice;          // room for the next choice of them
  std::vector<StarIn> star_upload;            // room for a piece of the next upload to "stars"
  std::array<float, 24> star_cull_key{};      // what the indices were chosen for (StarCullKey)
  bool cull_stars = true;        // false: every star is uploaded (a test pipeline in the stars' place)
  bool covers_stars = true;      // false: no star is left out under a black hole (star_cover.h)
  gpu::Buffer deep_sky_buffer;   // "deep sky", the uploaded Inst list; empty when none
  uint32_t deep_sky_count = 0;
  uint64_t deep_sky_uploads = 0; // deep-sky lists that replaced the buffer so far

  // The sky cubes (sky_setup.h, sky_refresh.h): a refresh fills the next
  // cube, which takes the shown one's place once all six faces are whole;
  // the passes only sample the shown one, so the sky on screen is always one
  // whole sky, drawn from one place (black at set-up). Beside a sky worker
  // the frames first fill a small cube, shown as soon as it is whole.
  std::optional<GalaxyCube> galaxy_cube;       // the shown cube
  std::optional<GalaxyCube> next_galaxy_cube;  // the cube being filled; made when a refresh needs it
  std::optional<GalaxyCube> coarse_cube;       // the small cube the frames fill beside a worker
  std::optional<DrawnSky> shown_sky;           // what the shown cube holds; none: black
  uint64_t skies_shown = 0;                    // cubes that took the shown one's place so far
  uint32_t cube_size = INITIAL_CUBE_SIZE;      // edge of the cube the refresh draws (the setting)
  gpu::WGPUTextureFormat cube_format = gpu::WGPUTextureFormat::RGBA16Float;
  gpu::BindGroup sky_bind_group;          // "sky bg": needs the cube
  gpu::BindGroup default_body_bind_group; // "body bg" with no maps: needs the cube
  PostTargets post;
  PostTargets spare_post;  // the targets before the last resize (resize_post_targets)
  // A still view's kept picture (still_picture.h): on a device that renders
  // on the CPU, in the program's window, where the frame's image can be
  // copied into.
  bool keeps_still_pictures = false;
  StillScene still_scene;
  gpu::Texture still_picture;    // "still picture": surface size and format
  gpu::TextureView still_picture_view;
  uint32_t still_picture_width = 0;
  uint32_t still_picture_height = 0;
  // The scene's backdrop, kept where pictures are kept (backdrop.h).
  BackdropChoice backdrop_choice;
  gpu::Texture backdrop;         // "backdrop": the size and format of "hdr"
  uint32_t backdrop_width = 0;
  uint32_t backdrop_height = 0;
  // The kept picture is drawn whole over several frames (whole_steps.h);
  // meanwhile it holds this still view drawn at the moving size or before
  // a change (`picture_shown`), else it cannot stand in.
  WholeSteps whole_steps;
  uint32_t whole_step_pixels = WHOLE_STEP_PIXELS;
  bool picture_shown = false;
  float whole_clock = 0.0f;      // the scene's clock of the picture being drawn, the same in every band
  // The scene's pipelines that could draw (scene_pipelines) in the kept
  // picture, and in the whole one being drawn.
  uint32_t shown_drawing = 0;
  uint32_t whole_drawing = 0;
  // The last frame only showed the kept picture again, under its HUD.
  bool showed_kept_picture = false;

  // Frame state (render_frame).
  uint32_t faces_done = 0;       // cube faces finished in the running refresh; 6: complete
  uint32_t face_rows_done = 0;   // rows of the face being refreshed already drawn
  uint32_t faces_started = 1;    // face refreshes begun since start-up, plus one; never reset
  BandPacing band_pacing;        // the fixed budget; measured on a device that renders on the CPU
  // A window on a device that renders on the CPU: the worker that draws the
  // refreshes beside the frames (none elsewhere, or when it failed: then the
  // frames draw measured bands).
  std::unique_ptr<SkyWorker> sky_worker;
  uint64_t sky_refresh = 0;      // raised by every restart: a worker's rows of another refresh are dropped
  bool sky_job_sent = false;     // the worker has the running refresh
  uint64_t coarse_rows_done = 0; // rows of the small cube drawn, all faces
  uint64_t sky_refresh_frame = 0; // frames_presented when the running refresh began
  BandPacing small_sky_pacing = BandPacing::measured_on_cpu();  // the small cube's bands
  Vec4f sky_camera = {0.0f, 0.0f, 0.0f, 100.0f};
  float sky_brightness = 1.0f;
  float sky_scale = 1.0f;        // factor on sky_brightness holding the refreshed sky under SKY_CEILING
  SkyLevel sky_level;            // the refreshed sky's radiance at brightness 1 (sky_level at sky_camera)
  std::optional<PendingSky> pending_sky;
  GraphicsSettings applied_settings;
  bool deep_sky_shown = false;
  uint32_t texture_quality = 1;
  uint64_t frames_presented = 0;
  uint32_t warmed_pipelines = 0;  // of the running warm-up, when the last frame ended
  // The frame that finished a sky, whose freed memory waits to go back (render_frame).
  std::optional<uint64_t> sky_memory_from_frame;
  float time = 0.0f;

  // Planet maps (planet_maps.h), touched by the event-loop thread only; the
  // loader threads hold clones of the sender.
  std::map<uint32_t, MapEntry> planet_maps;  // by map slot
  uint64_t map_generation = 0;               // raised whenever planet_maps is emptied
  Sender<PlanetMapResult> map_sender;
  Receiver<PlanetMapResult> map_receiver;

  FrameOutput output;  // last, so released first: see above

  // Opens the GPU for `window` and creates every long-lived object. Fails
  // with one sentence: "surface: {}", "No compatible GPU adapter found
  // (Vulkan or DirectX 12 required)" or "device: {}". Blocks until the GPU
  // library has answered the adapter and device requests.
  static Result<Renderer> create(WindowHandle window);
  // The same for the program's own window: on a driver that renders on the
  // CPU, a first start also warms the shaders (see warmup above).
  static Result<Renderer> create_warming_shaders(WindowHandle window);

  // The same set-up drawing into an offscreen image instead of a window, for
  // tests and benchmarks.
  static Result<Renderer> create_offscreen(OffscreenTarget target);

  // Draws one frame and presents it. Returns the frame's tonemapped image
  // without the HUD when `frame.screenshot` is set and the frame was drawn;
  // nothing when it was not asked for or the surface gave no image.
  std::optional<Screenshot> render_frame(const RenderFrame& frame);

  // Configures the surface (or the offscreen image) with surface_config, as
  // after a window resize or a present-mode change.
  void configure_surface();

  // The cube refresh starts over at face 0.
  void restart_sky_refresh() {
    faces_done = 0;
    face_rows_done = 0;
    ++sky_refresh;
    sky_job_sent = false;
    coarse_rows_done = 0;
    sky_refresh_frame = frames_presented;
  }

  // Blocks until the GPU has finished the work submitted so far.
  Status wait_until_idle() const;

  // Whether the frame may draw with the pipeline: always, except while the
  // warm-up has not yet compiled it.
  bool pipeline_warm(PipelineId id) const { return !warmup || warmup->done(id); }
  // Whether the body pass draws this frame's bodies: its pipeline is made and warm.
  bool draws_bodies() const { return pipelines.bodies && pipeline_warm(PipelineId::Bodies); }
  // The part of the planned size a moving view is drawn at now (scene_scale
  // unless paced frames were slow).
  float moving_scale() const { return draw_pace.moving_scale(scene_scale); }
  // Whether the sky on screen is one whole refresh and none waits to take
  // its place.
  bool sky_complete() const { return frames_presented > 0 && faces_done >= CUBE_FACES && !pending_sky; }
  // Whether the frames may come slower for now: the last one only showed
  // the kept picture again while work the picture waits for still runs:
  // the warm-up's compile of the bodies' pipeline, or the sky's refresh. On a
  // device that renders on the CPU every frame takes CPU time from that work.
  // The sky's worker runs below the frames' priority: beside kept pictures
  // shown back to back, 70-90 a second on two busy CPUs, a first start's sky
  // took 55-85 s, and 35-40 s beside 30 frames a second.
  bool rests() const { return showed_kept_picture && (!pipeline_warm(PipelineId::Bodies) || !sky_complete()); }
  // Once the warm-up is over: its workers are gone and, when it drew every
  // pipeline, the marker that spares the next start a warm-up is written.
  void finish_warmup();
};

// Rebuilds "sky bg" on the current cube view (the cube must exist).
void create_sky_bind_group(Renderer& renderer);

// A "body bg" on the current bodies buffer and cube view with these maps
// (colour, water-and-lights, clouds, ring); the cube must exist.
gpu::BindGroup make_body_bind_group(const Renderer& renderer,
                                    const std::array<const gpu::TextureView*, MAP_ROLES>& maps);

// Rebuilds the default "body bg" on the current bodies buffer and cube view,
// with the "no map" texture in every map slot (the cube must exist); the
// planet maps' own body bind groups are dropped, to be rebuilt when next drawn.
void create_body_bind_group(Renderer& renderer);

}  // namespace orvessa::render
