// Saving 10 s of flight-path video (301 samples, 301 images) at 1600 x 900
// through the whole redraw driver, on the software Vulkan driver, offscreen:
// the resident memory at its peak against the figure just before the save,
// and the images written a second. The argument is the render scale in
// percent: 25, the render test's, by default (the read-back is the whole
// 1600 x 900 either way); at 100 the software driver's drawing takes most of
// the time.
//   VK_ICD_FILENAMES=.cache/lavapipe/lvp_icd.json build/bench/video_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_fixture.h"
#include "app/run.h"
#include "render/gpu/library.h"
#include "sim/commands.h"
#include "sim/flight_path.h"

namespace orvessa {
namespace {

constexpr size_t SAMPLES = 301;  // 10 s at 30 a second

// A field of /proc/self/status in MB ("VmRSS", "VmHWM"); 0 when absent.
double status_mb(std::string_view field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stod(line.substr(field.size() + 1)) / 1024.0;  // the kernel gives kB
  return 0.0;
}

// Restarts the kernel's peak figure (VmHWM) from the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_SaveTenSecondsOfVideo(benchmark::State& state) {
  if (Result<const render::gpu::Procs*> loaded = render::gpu::load_procs({ORV_GPU_LIBRARY}); !loaded.ok()) {
    state.SkipWithError(loaded.error().c_str());
    return;
  }
  std::string dir_template = (std::filesystem::temp_directory_path() / "orvessa-video-XXXXXX").string();
  if (!mkdtemp(dir_template.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path dir = dir_template;
  setenv("USERPROFILE", dir.c_str(), 1);
  setenv("APPDATA", dir.c_str(), 1);

  Settings settings = test::SimFixture::quiet_settings();
  app::adjust_start_settings(settings, true);
  settings.render_scale = static_cast<double>(state.range(0)) / 100.0;
  app::AppServices services;
  services.make_renderer = [](render::WindowHandle window) {
    return render::Renderer::create_offscreen({window.width, window.height});
  };
  test::AppFixture f(std::nullopt, settings, std::move(services));
  f.send(app::Resumed{});
  if (!f.app.renderer) {
    state.SkipWithError(f.app.error.value_or("no renderer").c_str());
    return;
  }
  Sim& sim = f.app.sim;
  const auto frame = [&] {
    f.clock.advance(1.0 / 30.0);
    f.send(app::RedrawRequested{});
  };
  for (int i = 0; i < 10; ++i) frame();

  // A path along the view, 100 km a sample, so every image differs.
  sim.follow_target.reset();
  sim.flight_path.clear();
  const Vec3d forward = quat_rotate(sim.orientation, {0.0, 0.0, -1.0});
  for (size_t i = 0; i < SAMPLES; ++i) {
    FlightSample s{sim.orientation, sim.camera, sim.time};
    add_metres(s.camera, vscale(forward, 1e5 * static_cast<double>(i)));
    sim.flight_path.push_back(s);
  }

  size_t frames = 0;
  double before = 0.0, peak = 0.0, seconds = 0.0;
  for (auto _ : state) {
    before = status_mb("VmRSS");
    reset_peak();
    peak = before;
    const auto start = std::chrono::steady_clock::now();
    handle_command_key(sim, Command::PlayAndSave, false, {0.0, 0.0});
    const auto ended = [&] {
      const std::string text = sim.status.text.value_or("");
      return text.starts_with("Saved ") || text.starts_with("Video stopped");
    };
    while (!ended() && frames < 100 * SAMPLES) {
      frame();
      ++frames;
      peak = std::max(peak, status_mb("VmRSS"));
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = std::max(peak, status_mb("VmHWM"));
    state.SetLabel(sim.status.text.value_or("(no end message)").substr(0, 20));
  }
  const double images = sim.playback.frames_on_disk ? sim.playback.frames_on_disk->count().kept : 0.0;
  state.counters["images"] = images;
  state.counters["frames_drawn"] = static_cast<double>(frames);
  state.counters["images_per_s"] = images / seconds;
  state.counters["rss_before_MB"] = before;
  state.counters["rss_peak_MB"] = peak;
  state.counters["peak_over_before_MB"] = peak - before;
  f.app.renderer.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SaveTenSecondsOfVideo)->Arg(25)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace orvessa
