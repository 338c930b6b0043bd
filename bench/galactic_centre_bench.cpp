// The resolved stars near the galactic centre, where the streamer's set holds
// close to a million stars: choosing the stars that are uploaded (on the
// CPU, as the renderer does when the camera, the view or the gains change),
// and whole frames of a 1920 x 1080 window (the scene at half size) drawn
// offscreen on the software Vulkan driver (run with VK_ICD_FILENAMES set)
// and waited for. The place is 2.7 AU from Sagittarius A* (argument 0) or
// 76 ly out from the centre (argument 1), looking at the centre, after eight
// seconds of frames for the eye to adapt. Beside Sagittarius A*, frames
// whose clock turns the disc, with the backdrop kept or drawn anew.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "astro/star_meter.h"
#include "astro/star_streamer.h"
#include "base/cell_pos.h"
#include "offscreen_frames.h"
#include "platform/worker_pool.h"
#include "render/star_cull.h"
#include "sim/frame_update.h"
#include "start_up_sim.h"

namespace orvessa {
namespace {

using namespace render;

constexpr uint32_t WINDOW_WIDTH = 1920, WINDOW_HEIGHT = 1080;
constexpr uint32_t SCENE_WIDTH = WINDOW_WIDTH / 2, SCENE_HEIGHT = WINDOW_HEIGHT / 2;
constexpr double AU_LY = 1.495978707e11 / 9.4607304725808e15;
constexpr Vec3d PLACES[] = {{0.0, 0.0, 2.7 * AU_LY}, {0.0, 0.0, 76.0}};

Sim centre_sim(const Vec3d& place) {
  bench::StreamedSim made = bench::streamed_sim();
  Sim& sim = made.sim;
  sim.camera = cell_pos_from_light_years(place);
  sim.orientation = QUAT_IDENTITY;  // along -z: at the centre
  sim.system.reset();
  sim.follow_target.reset();
  sim.selection.reset();
  sim.render_size = {SCENE_WIDTH, SCENE_HEIGHT};
  auto step = [&] { update_frame(sim, 0.1, {}, WINDOW_WIDTH, WINDOW_HEIGHT, 1.0f, {}); };
  step();
  Polled<StreamRequest> asked = made.requests.try_recv();
  if (asked.status != Poll::Value) return std::move(sim);
  static platform::WorkerPool pool("bench-cells", star_worker_count());
  made.batches.send(build_star_batch(*asked.value, build_luminous_class_stats(), nullptr, &pool));
  for (int i = 0; i < 80; ++i) step();
  return std::move(sim);
}

const Sim& scene(int which) {
  static std::optional<Sim> made[2];
  if (!made[which]) made[which].emplace(centre_sim(PLACES[which]));
  return *made[which];
}

// A renderer of the window's size whose sky cube counts as drawn: sky_bench
// measures the cube's bands.
std::optional<Renderer> centre_renderer(benchmark::State& st) {
  std::optional<Renderer> made = bench::offscreen_renderer(st, WINDOW_WIDTH, WINDOW_HEIGHT);
  if (made) made->faces_done = CUBE_FACES;
  return made;
}

// A frame of the place at half size, its stars not given.
RenderFrame centre_frame(const Sim& sim) {
  RenderFrame f;
  f.globals = sim.globals;
  f.bodies = sim.body_draws;
  f.render_scale = 0.5f;
  f.bloom = static_cast<float>(sim.settings.bloom);
  return f;
}

void BM_CentreStarChoice(benchmark::State& st) {
  const Sim& sim = scene(static_cast<int>(st.range(0)));
  std::vector<uint32_t> lit;
  for (auto _ : st) {
    lit_stars(*sim.star_instances, sim.globals, lit);
    benchmark::DoNotOptimize(lit.data());
  }
  st.counters["stars"] = static_cast<double>(sim.star_instances->size());
  st.counters["uploaded"] = static_cast<double>(lit.size());
  // The quads' pixels, as the shader sizes them: what the rasterizer fills.
  const Globals& g = sim.globals;
  const double gain = static_cast<double>(g.params[2]) * g.params[3];
  double pixels = 0.0, widest = 0.0;
  for (const uint32_t i : lit) {
    const StarIn& s = (*sim.star_instances)[i];
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) d2 += std::pow(static_cast<double>(s.pos_lum[k]) - g.cam_stars[k], 2.0);
    const double b = star_intensity(s.pos_lum[3] / d2) * gain;
    const double sigma = std::min(sprite_sigma(b), crowded_sigma(s.color[3], g.params2[1]));
    const double extent = 5.0 * sigma + 1.5;
    pixels += 4.0 * extent * extent;
    widest = std::max(widest, extent);
  }
  st.counters["quad_pixels"] = pixels;
  st.counters["widest_px"] = widest;
}
BENCHMARK(BM_CentreStarChoice)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// A settled frame: the stars uploaded once, as the simulation hands them on;
// with the second argument 0, the same frame without its stars.
void BM_CentreFrame(benchmark::State& st) {
  const Sim& sim = scene(static_cast<int>(st.range(0)));
  const bool with_stars = st.range(1) != 0;
  std::optional<Renderer> made = centre_renderer(st);
  if (!made) return;
  Renderer& r = *made;
  RenderFrame first = centre_frame(sim);
  first.stars = with_stars ? std::span<const StarIn>(*sim.star_instances) : std::span<const StarIn>();
  RenderFrame again = first;
  again.stars.reset();
  r.render_frame(first);
  for (int i = 0; i < 2; ++i) r.render_frame(again);
  if (Status idle = r.wait_until_idle(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
  for (auto _ : st) {
    r.render_frame(again);
    if (Status idle = r.wait_until_idle(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
  }
  st.counters["stars"] = static_cast<double>(sim.star_instances->size());
  st.counters["uploaded"] = static_cast<double>(r.star_count);
}
BENCHMARK(BM_CentreFrame)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A trip's arrival 2.7 AU from Sagittarius A*: after a frame without stars,
// the frames that draw the place's stars until they are all drawn; each
// iteration's time is the longest of them. With the argument 1 the frames
// are paced as on a device that renders on the CPU, where a frame draws at
// most STAR_SURGE stars more than the last.
void BM_CentreArrival(benchmark::State& st) {
  const Sim& sim = scene(0);
  std::optional<Renderer> made = centre_renderer(st);
  if (!made) return;
  Renderer& r = *made;
  r.paces_draws = st.range(0) != 0;
  RenderFrame frame = centre_frame(sim);
  uint32_t frames = 0;
  for (auto _ : st) {
    frame.stars = std::span<const StarIn>();
    r.render_frame(frame);
    if (Status idle = r.wait_until_idle(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
    frame.stars = std::span<const StarIn>(*sim.star_instances);
    double longest = 0.0;
    frames = 0;
    do {
      const auto start = std::chrono::steady_clock::now();
      r.render_frame(frame);
      frame.stars.reset();
      if (Status idle = r.wait_until_idle(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
      longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      ++frames;
    } while (r.stars_drawn < r.star_count);
    st.SetIterationTime(longest);
  }
  st.counters["uploaded"] = static_cast<double>(r.star_count);
  st.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_CentreArrival)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The camera still beside Sagittarius A* while the scene's clock turns its
// disc, as in the program's window on this driver: every frame is a moving
// one. With the second argument 1 the backdrop (sky, deep sky, stars) is
// kept between frames, as there; with 0 it is drawn on every frame.
void BM_CentreTurningDisc(benchmark::State& st) {
  const Sim& sim = scene(0);
  std::optional<Renderer> made = centre_renderer(st);
  if (!made) return;
  Renderer& r = *made;
  r.keeps_still_pictures = st.range(0) != 0;
  if (r.keeps_still_pictures) {
    r.surface_config.usage |= gpu::WGPUTextureUsage_CopyDst;
    r.configure_surface();
  }
  RenderFrame frame = centre_frame(sim);
  frame.stars = std::span<const StarIn>(*sim.star_instances);
  auto draw = [&] {
    frame.globals.params[0] += 1.0f / 30.0f;
    r.render_frame(frame);
    frame.stars.reset();
    return r.wait_until_idle();
  };
  for (int i = 0; i < 3; ++i)
    if (Status idle = draw(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
  for (auto _ : st)
    if (Status idle = draw(); !idle.ok()) return st.SkipWithError(idle.error().c_str());
  st.counters["uploaded"] = static_cast<double>(r.star_count);
}
BENCHMARK(BM_CentreTurningDisc)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
}  // namespace orvessa
