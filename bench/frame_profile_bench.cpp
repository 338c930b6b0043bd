// A settled frame of the start-up view at 1600 x 900 on the software Vulkan
// driver (run with VK_ICD_FILENAMES set), drawn offscreen and waited for:
// the whole frame (at render scale 1 and 0.5), then each of its passes alone (the scene with everything,
// with its sky alone, its stars alone and its bodies alone; the bloom chain,
// whole and in the two halves a still view draws in two frames;
// the output pass without and with the HUD), a still view's kept picture
// shown again under the HUD, and the choice of the stars that are uploaded. The scene is the start-up
// view near Earth with the stars the streamer resolves around the Sun (no
// data pack) and the HUD of a fresh start; the sky cube is whole (black: a
// texel costs the same to sample whatever it holds).
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>

#include "offscreen_frames.h"
#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/star_cull.h"
#include "start_up_sim.h"

namespace orvessa {
namespace {

using namespace render;
using namespace render::gpu;

constexpr uint32_t WIDTH = 1600, HEIGHT = 900;

struct Scene {
  Sim sim = bench::start_up_sim(WIDTH, HEIGHT, true);
  std::optional<Renderer> renderer;

  RenderFrame frame(bool stars, bool bodies, bool glyphs) {
    RenderFrame f;
    f.globals = sim.globals;
    if (stars) f.stars = std::span<const StarIn>(*sim.star_instances);
    else f.stars = std::span<const StarIn>();
    if (bodies) f.bodies = sim.body_draws;
    f.lines = sim.line_vertices;
    if (glyphs) f.glyphs = sim.ui_draw.instances;
    f.bloom = static_cast<float>(sim.settings.bloom);
    return f;
  }
};

std::optional<Scene> make_scene(benchmark::State& st) {
  std::optional<Renderer> made = bench::offscreen_renderer(st, WIDTH, HEIGHT);
  if (!made) return std::nullopt;
  std::optional<Scene> scene(std::in_place);
  scene->renderer.emplace(std::move(*made));
  scene->renderer->faces_done = CUBE_FACES;  // sky_bench measures the cube's bands
  return scene;
}

bool idle(benchmark::State& st, const Renderer& r) {
  if (Status waited = r.wait_until_idle(); !waited.ok()) {
    st.SkipWithError(waited.error().c_str());
    return false;
  }
  return true;
}

// Draws `frame` a few times untimed (the driver compiles each pipeline when
// it first draws), then times `body` once per iteration, waiting each time.
void time_frames(benchmark::State& st, Scene& s, const RenderFrame& frame,
                 const std::function<void(Renderer&)>& body) {
  Renderer& r = *s.renderer;
  for (int i = 0; i < 3; ++i) r.render_frame(frame);
  if (!idle(st, r)) return;
  for (auto _ : st) {
    body(r);
    if (!idle(st, r)) return;
  }
  st.counters["stars"] = static_cast<double>(r.star_count);
  st.counters["bodies"] = static_cast<double>(frame.bodies.size());
  st.counters["glyphs"] = static_cast<double>(frame.glyphs.size());
}

// One pass alone in a command buffer of its own.
void submit_alone(Renderer& r, const std::function<void(Renderer&, const CommandEncoder&)>& encode) {
  const CommandEncoder encoder(procs().device_create_command_encoder(r.device.get(), nullptr));
  encode(r, encoder);
  const CommandBuffer commands(procs().command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  procs().queue_submit(r.queue.get(), 1, &raw);
}

// The whole frame at the render scale of the argument (percent; 100 is the
// default setting).
void BM_SettledFrame(benchmark::State& st) {
  std::optional<Scene> s = make_scene(st);
  if (!s) return;
  RenderFrame first = s->frame(true, true, true);
  first.render_scale = static_cast<float>(st.range(0)) / 100.0f;
  RenderFrame again = first;
  again.stars.reset();  // uploaded once, as the simulation does
  time_frames(st, *s, first, [&](Renderer& r) { r.render_frame(again); });
}
BENCHMARK(BM_SettledFrame)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// A still view in the program's window on a device that renders on the CPU:
// the kept picture shown again under the frame's HUD (every frame of a still
// view but those after the scene changed, which cost a whole frame,
// BM_SettledFrame/100).
void BM_KeptFrame(benchmark::State& st) {
  std::optional<Scene> s = make_scene(st);
  if (!s) return;
  Renderer& r = *s->renderer;
  r.scene_scale = 0.5f;
  r.keeps_still_pictures = true;
  r.surface_config.usage |= WGPUTextureUsage_CopyDst;
  r.configure_surface();
  RenderFrame first = s->frame(true, true, true);
  first.still = true;
  RenderFrame again = first;
  again.stars.reset();
  // The star list once, as the program hands it over when it changes; a
  // list in every frame would be a scene that changes.
  r.render_frame(first);
  time_frames(st, *s, again, [&](Renderer& rr) { rr.render_frame(again); });
  st.counters["kept"] = r.still_scene.next(true, true, scene_key(r, again)) == SceneDraw::Kept ? 1.0 : 0.0;
}
BENCHMARK(BM_KeptFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene pass: 0 everything, 1 the sky alone, 2 the sky and the stars,
// 3 the sky and the bodies.
void BM_ScenePass(benchmark::State& st) {
  std::optional<Scene> s = make_scene(st);
  if (!s) return;
  const int what = static_cast<int>(st.range(0));
  const RenderFrame f = s->frame(what == 0 || what == 2, what == 0 || what == 3, false);
  std::vector<uint32_t> no_maps(f.bodies.size(), 0);
  time_frames(st, *s, f, [&](Renderer& r) {
    submit_alone(r, [&](Renderer& rr, const CommandEncoder& e) { encode_scene(rr, e, f, no_maps); });
  });
}
BENCHMARK(BM_ScenePass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bloom chain: 0 whole, 1 its down passes, 2 its up passes (a still
// view's whole picture draws them in two frames).
void BM_BloomPasses(benchmark::State& st) {
  std::optional<Scene> s = make_scene(st);
  if (!s) return;
  const int what = static_cast<int>(st.range(0));
  time_frames(st, *s, s->frame(true, true, false), [&](Renderer& r) {
    submit_alone(r, [what](Renderer& rr, const CommandEncoder& e) {
      if (what == 0) encode_bloom(rr, e);
      if (what == 1) encode_bloom_down(rr, e);
      if (what == 2) encode_bloom_up(rr, e);
    });
  });
}
BENCHMARK(BM_BloomPasses)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The output pass into an offscreen image of the window's size: 0 tone
// mapping alone, 1 with the HUD.
void BM_OutputPass(benchmark::State& st) {
  std::optional<Scene> s = make_scene(st);
  if (!s) return;
  const bool hud = st.range(0) != 0;
  const RenderFrame f = s->frame(true, true, hud);
  const uint32_t glyphs = static_cast<uint32_t>(f.glyphs.size());
  time_frames(st, *s, f, [&](Renderer& r) {
    submit_alone(r, [&](Renderer& rr, const CommandEncoder& e) {
      const TextureView view = create_view(rr.output.offscreen_texture());
      encode_output(rr, e, view.get(), glyphs);
    });
  });
}
BENCHMARK(BM_OutputPass)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Choosing the stars that can be lit from the start-up view's list, on the
// CPU (the renderer does it when the camera, the gains or the list change).
void BM_LitStars(benchmark::State& st) {
  const Sim sim = bench::start_up_sim(WIDTH, HEIGHT, true);
  std::vector<uint32_t> lit;
  for (auto _ : st) {
    lit_stars(*sim.star_instances, sim.globals, lit);
    benchmark::DoNotOptimize(lit.data());
  }
  st.counters["stars"] = static_cast<double>(sim.star_instances->size());
  st.counters["lit"] = static_cast<double>(lit.size());
}
BENCHMARK(BM_LitStars)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvessa
