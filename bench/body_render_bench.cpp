// The body pass on the software Vulkan driver (run with VK_ICD_FILENAMES set)
// at 320 x 180, drawn offscreen and waited for: a frame with Earth filling
// the view (from 1.2 of its radii, terrain and atmosphere at the default
// quality), a frame with a black hole's lensing region filling the view at
// each lensing quality, and the creation of the "body" module and "bodies"
// pipeline.
#include <benchmark/benchmark.h>

#include <numbers>
#include <string>

#include "offscreen_frames.h"
#include "render/gpu/shader.h"
#include "render/renderer.h"
#include "sim/scene_assembly.h"
#include "sim/test_system.h"
#include "start_up_sim.h"

namespace orvessa {
namespace {

using render::Renderer;

constexpr uint32_t WIDTH = 320, HEIGHT = 180;

std::optional<Renderer> make_renderer(benchmark::State& st) {
  std::optional<Renderer> made = bench::offscreen_renderer(st, WIDTH, HEIGHT);
  if (made) made->faces_done = render::CUBE_FACES;  // no galaxy cube band: sky_bench measures those
  return made;
}

Sim start_up_sim() { return bench::start_up_sim(WIDTH, HEIGHT); }

// The scene of `sim` as the renderer gets it, the view at the render size.
render::RenderFrame frame_of(Sim& sim) {
  sim.render_size = {WIDTH, HEIGHT};
  sim.viewport = {WIDTH, HEIGHT};
  assemble_scene(sim, 1.0 / 60.0);
  render::RenderFrame f;
  f.globals = sim.globals;
  f.bodies = sim.body_draws;
  f.lines = sim.line_vertices;
  return f;
}

void draw_frames(benchmark::State& st, Renderer& r, const render::RenderFrame& f) {
  for (auto _ : st) {
    r.render_frame(f);
    if (Status idle = r.wait_until_idle(); !idle.ok()) {
      st.SkipWithError(idle.error().c_str());
      return;
    }
  }
}

void BM_EarthFillingTheView(benchmark::State& st) {
  std::optional<Renderer> r = make_renderer(st);
  if (!r) return;
  Sim sim = start_up_sim();
  const StarSystem& s = *sim.system;
  const size_t earth = 3;
  const Vec3d p = s.positions[earth];
  // 1.2 radii out on the day side, looking at the centre.
  const Vec3d out = vnormalise_or_zero(vadd(vscale(p, -1.0), vscale(vnormalise_or_zero(s.bodies[earth].pole), 0.3 * vlength(p))));
  sim.camera = s.origin;
  add_metres(sim.camera, vadd(p, vscale(out, 1.2 * s.bodies[earth].radius_m)));
  sim.orientation = rotation_between(vscale(out, -1.0), s.bodies[earth].pole);
  sim.autopilot = {};
  sim.follow_target.reset();
  const render::RenderFrame f = frame_of(sim);
  st.counters["bodies"] = static_cast<double>(sim.body_draws.size());
  draw_frames(st, *r, f);
}
BENCHMARK(BM_EarthFillingTheView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlackHole(benchmark::State& st) {
  std::optional<Renderer> r = make_renderer(st);
  if (!r) return;
  Sim sim = start_up_sim();
  const double rs = 62e3;
  BodyRecord hole = test::test_body("Hole", SurfaceKind::BlackHole, rs, std::nullopt);
  hole.luminosity_w = 3000.0 * 3.828e26;
  hole.appearance.ring = Ring{3.0 * rs, 14.0 * rs, 1.0f, {1.0f, 1.0f, 1.0f}};
  // 45 Schwarzschild radii away, 10 degrees above the disc: the lensing region fills the view.
  const double a = 10.0 * std::numbers::pi / 180.0;
  test::put_system(sim, {hole}, {{}}, {0.0, 45.0 * rs * std::sin(a), 45.0 * rs * std::cos(a)});
  sim.orientation = rotation_between({0.0, -std::sin(a), -std::cos(a)}, {0.0, 1.0, 0.0});
  sim.selection.reset();
  sim.follow_target.reset();
  sim.settings.lensing_quality = static_cast<uint32_t>(st.range(0));
  const render::RenderFrame f = frame_of(sim);
  st.counters["steps"] = sim.body_draws.at(0).extra[1];
  draw_frames(st, *r, f);
}
BENCHMARK(BM_BlackHole)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The "body" module and "bodies" pipeline made anew each time: a comment
// with the iteration's number keeps the GPU library from reusing the last.
void BM_BodiesPipelineCreation(benchmark::State& st) {
  std::optional<Renderer> r = make_renderer(st);
  if (!r) return;
  const render::PipelineRow& row = render::pipeline_row(render::PipelineId::Bodies);
  int n = 0;
  for (auto _ : st) {
    const std::string source = render::module_source("body") + "\n// " + std::to_string(++n) + "\n";
    Result<render::gpu::Shader> shader = render::gpu::create_shader_module(r->instance, r->device, "body", source);
    if (!shader.ok() || shader->has_errors()) {
      st.SkipWithError("the body module does not compile");
      return;
    }
    const render::gpu::RenderPipeline pipeline = render::create_render_pipeline(
        r->device, r->pipeline_layouts.body, shader->module, row, r->surface_config.format);
    benchmark::DoNotOptimize(pipeline.get());
  }
}
BENCHMARK(BM_BodiesPipelineCreation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace orvessa
