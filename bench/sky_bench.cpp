// The sky on the software Vulkan driver (run with VK_ICD_FILENAMES set): one
// band of the galaxy cube refresh and one whole six-face refresh, at cube
// edge 64 and at the default 1024 with the default 128 ray-march steps, seen
// from the Sun; the refresh at 1024 with bands timed and sized as on a
// device that renders on the CPU; the refresh at 1024 by a sky worker, as a
// window on such a device draws it, and the small sky its frames draw
// meanwhile; and a frame with 90,000 resolved stars at 1600 x 900.
//
// The time the sky takes to complete, by hand (state the load average and
// the cores):
//   cat /proc/loadavg; build/bench/sky_bench --benchmark_filter='Refresh/1024|WorkerRefresh|SmallSky'
//   taskset -c 0,1 build/bench/sky_bench --benchmark_filter='WorkerRefresh|SmallSky'
// Each refresh counter cpu_s is the CPU time of the whole process over it,
// every thread of the driver included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "base/splitmix.h"
#include "offscreen_frames.h"
#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/scene_camera.h"
#include "render/sky_refresh.h"
#include "render/sky_setup.h"
#include "render/sky_worker.h"

namespace orvessa::render {
namespace {

using namespace gpu;

// The Sun's position (light-years, galactocentric) and the resolved-star
// radius there for 90,000 stars.
constexpr Vec4f SUN_SKY_CAMERA = {0.0f, 65.0f, 26000.0f, 218.6f};

// CPU seconds of the whole process so far.
double process_cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
  double cpu = 0.0;
  for (auto _ : st) {
    r->restart_sky_refresh();
    bands = 0;
    const double cpu_start = process_cpu_seconds();
    while (r->faces_done < CUBE_FACES) {
      if (!draw_band(st, *r)) return;
      ++bands;
    }
    cpu = process_cpu_seconds() - cpu_start;
  }
  st.counters["bands"] = bands;
  st.counters["cpu_s"] = cpu;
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

// The refresh at edge 1024 as a window on a device that renders on the CPU
// draws it: a sky worker draws the near transmittances, then the cube,
// beside whatever else runs (here nothing), and this thread takes its rows
// as the frames do. The worker's device is opened before the clock starts.
// Counters: seconds until the whole sky is in, and the process's CPU
// seconds until then.
void BM_WorkerRefresh(benchmark::State& st) {
  std::optional<Renderer> r = make_renderer(st, 16, 16);
  if (!r) return;
  SkyWorkerSetup setup;
  if (r->cube_format == WGPUTextureFormat::RG11B10Ufloat) setup.features = {WGPUFeatureName::RG11B10UfloatRenderable};
  setup.cube_format = r->cube_format;
  std::unique_ptr<SkyWorker> worker = SkyWorker::start(setup);
  if (!worker) {
    st.SkipWithError("The sky worker could not start.");
    return;
  }
  SkyJob job{1, SkyDrawing{SUN_SKY_CAMERA, 0.003f, 128.0f, true, false}, 1024, coarse_cube_size(1024), 1};
  // A first small job opens the device and compiles the pipelines.
  SkyJob opening = job;
  opening.id = 0;
  opening.size = 8;
  opening.near_size = 8;
  auto take_all = [&](const SkyJob& j) {
    uint64_t rows = 0;
    while (rows < uint64_t{CUBE_FACES} * j.size) {
      Polled<SkyRows> polled = worker->poll();
      if (polled.status == Poll::Closed || (polled.value && !polled.value->failure.empty())) return false;
      if (polled.status == Poll::Empty) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (polled.value->job == j.id) rows += polled.value->rows;
    }
    return true;
  };
  worker->draw(opening);
  if (!take_all(opening)) {
    st.SkipWithError("The sky worker failed.");
    return;
  }
  double whole = 0.0, cpu = 0.0;
  for (auto _ : st) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    worker->draw(job);
    if (!take_all(job)) {
      st.SkipWithError("The sky worker failed.");
      return;
    }
    whole = seconds_since(start);
    cpu = process_cpu_seconds() - cpu_start;
    ++job.id;
  }
  st.counters["whole_sky_s"] = whole;
  st.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_WorkerRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The small sky of a refresh at edge 1024 as the frames beside a sky worker
// draw it, its bands timed and sized as theirs, back to back (no frames
// between them; the worker is handed nothing). Counters: its bands, the
// seconds until it is shown, and the process's CPU seconds until then.
void BM_SmallSky(benchmark::State& st) {
  std::optional<Renderer> r = sky_renderer(st, 1024);
  if (!r) return;
  SkyWorkerSetup setup;
  setup.cube_format = r->cube_format;
  r->sky_worker = SkyWorker::start(setup);
  if (!r->sky_worker) {
    st.SkipWithError("The sky worker could not start.");
    return;
  }
  int bands = 0;
  double seconds = 0.0, cpu = 0.0;
  for (auto _ : st) {
    r->restart_sky_refresh();
    r->frames_presented += SMALL_SKY_AFTER_FRAMES;
    const uint64_t shown = r->skies_shown;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    for (bands = 0; r->skies_shown == shown; ++bands) {
      if (bands == 100000) {
        st.SkipWithError("The small sky was not drawn.");
        return;
      }
      draw_small_sky_band(*r);
    }
    seconds = seconds_since(start);
    cpu = process_cpu_seconds() - cpu_start;
  }
  st.counters["bands"] = bands;
  st.counters["small_sky_s"] = seconds;
  st.counters["cpu_s"] = cpu;
}
BENCHMARK(BM_SmallSky)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
