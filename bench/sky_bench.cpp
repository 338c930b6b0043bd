// The sky on the software Vulkan driver (run with VK_ICD_FILENAMES set): one
// band of the galaxy cube refresh and one whole six-face refresh, at cube
// edge 64 and at the default 1024 with the default 128 ray-march steps, seen
// from the Sun; the refresh at 1024 with bands timed and sized as on a
// device that renders on the CPU; and a frame with 90,000 resolved stars at
// 1600 x 900.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/splitmix.h"
#include "offscreen_frames.h"
#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_setup.h"

namespace orvessa::render {
namespace {

using namespace gpu;

// The Sun's position (light-years, galactocentric) and the resolved-star
// radius there for 90,000 stars.
constexpr Vec4f SUN_SKY_CAMERA = {0.0f, 65.0f, 26000.0f, 218.6f};

std::optional<Renderer> make_renderer(benchmark::State& st, uint32_t width, uint32_t height) {
  return bench::offscreen_renderer(st, width, height);
}

// Encodes the next band of the refresh alone, submits it and waits: the
// band, or none when it failed (the benchmark is then skipped).
std::optional<CubeBand> draw_band(benchmark::State& st, Renderer& r) {
  const CommandEncoder encoder(procs().device_create_command_encoder(r.device.get(), nullptr));
  std::optional<CubeBand> band = encode_cube_refresh(r, encoder);
  const CommandBuffer commands(procs().command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  procs().queue_submit(r.queue.get(), 1, &raw);
  if (Status idle = r.wait_until_idle(); !idle.ok()) {
    st.SkipWithError(idle.error().c_str());
    return std::nullopt;
  }
  return band;
}

std::optional<Renderer> sky_renderer(benchmark::State& st, uint32_t cube_res) {
  std::optional<Renderer> r = make_renderer(st, 16, 16);
  if (!r) return r;
  if (cube_res != r->galaxy_cube->size) replace_galaxy_cube(*r, cube_res);
  r->applied_settings.cube_res = cube_res;
  r->sky_camera = SUN_SKY_CAMERA;
  return r;
}

// The first band of face 0 (+X, along the disc): the budget's 2^25 texel-steps
// when the face has that many rows.
void BM_CubeBand(benchmark::State& st) {
  std::optional<Renderer> r = sky_renderer(st, static_cast<uint32_t>(st.range(0)));
  if (!r) return;
  for (auto _ : st) {
    r->restart_sky_refresh();
    if (!draw_band(st, *r)) return;
  }
  st.counters["rows"] = static_cast<double>(cube_band_rows(r->galaxy_cube->size, r->applied_settings.galaxy_steps, 0));
}
BENCHMARK(BM_CubeBand)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every band of all six faces, one submission a band as the frames do.
void BM_CubeRefresh(benchmark::State& st) {
  std::optional<Renderer> r = sky_renderer(st, static_cast<uint32_t>(st.range(0)));
  if (!r) return;
  int bands = 0;
  for (auto _ : st) {
    r->restart_sky_refresh();
    bands = 0;
    while (r->faces_done < CUBE_FACES) {
      if (!draw_band(st, *r)) return;
      ++bands;
    }
  }
  st.counters["bands"] = bands;
}
BENCHMARK(BM_CubeRefresh)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The whole refresh at edge 1024 paced as on a device that renders on the
// CPU: each band timed and the next sized from it to take 25 ms. Counters:
// the bands, and the longest and the mean band in milliseconds (the first
// band, before any is timed, included).
void BM_MeasuredRefresh(benchmark::State& st) {
  std::optional<Renderer> r = sky_renderer(st, 1024);
  if (!r) return;
  int bands = 0;
  double longest = 0.0, total = 0.0;
  for (auto _ : st) {
    r->band_pacing = BandPacing::measured_on_cpu();
    r->restart_sky_refresh();
    bands = 0;
    longest = total = 0.0;
    while (r->faces_done < CUBE_FACES) {
      const double start = r->band_pacing.seconds();
      const std::optional<CubeBand> band = draw_band(st, *r);
      if (!band) return;
      const double seconds = r->band_pacing.seconds() - start;
      r->band_pacing.budget = measured_band_budget(r->band_pacing.budget, band->texel_steps, seconds);
      longest = std::max(longest, seconds);
      total += seconds;
      ++bands;
    }
  }
  st.counters["bands"] = bands;
  st.counters["longest_ms"] = 1000.0 * longest;
  st.counters["mean_ms"] = bands > 0 ? 1000.0 * total / bands : 0.0;
}
BENCHMARK(BM_MeasuredRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// 90,000 stars in a bubble of 218.6 ly around the camera, luminosities spread
// over five decades, looking along -Z with a 60 degree field.
std::vector<StarIn> star_field(size_t count) {
  std::vector<StarIn> stars(count);
  uint64_t state = 90;
  auto uniform = [&] { return static_cast<float>(splitmix_unit(state)); };
  for (StarIn& s : stars) {
    const float r = 218.6f * std::cbrt(uniform());
    const float z = 2.0f * uniform() - 1.0f;
    const float phi = 6.2831853f * uniform();
    const float ring = std::sqrt(1.0f - z * z);
    s.pos_lum = {r * ring * std::cos(phi), r * ring * std::sin(phi), r * z, std::pow(10.0f, 5.0f * uniform() - 2.0f)};
    s.color = {1.0f, 0.8f + 0.2f * uniform(), 0.6f + 0.4f * uniform(), 0.0f};
  }
  return stars;
}

void BM_StarsFrame(benchmark::State& st) {
  std::optional<Renderer> r = make_renderer(st, 1600, 900);
  if (!r) return;
  r->faces_done = CUBE_FACES;  // the cube refresh is measured above
  const std::vector<StarIn> stars = star_field(static_cast<size_t>(st.range(0)));
  RenderFrame frame;
  frame.globals = test::camera_globals({0, 0, -1}, {0, 1, 0}, 1.0471976f, 1600, 900);  // 60 degrees
  frame.stars = stars;
  r->render_frame(frame);  // uploads the list once, as the simulation does
  frame.stars.reset();
  for (auto _ : st) {
    r->render_frame(frame);
    if (Status idle = r->wait_until_idle(); !idle.ok()) {
      st.SkipWithError(idle.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_StarsFrame)->Arg(0)->Arg(90000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvessa::render
