// Runs the program in a real window (under Xvfb with the software Vulkan
// driver) with a clock stepped by hand, places the camera at bodies of the
// Solar System, a generated system and a black hole, and saves each view with
// F12 as PNG into a folder, for looking at the body pass by eye.
//
//   VK_ICD_FILENAMES=<lavapipe json> xvfb-run -a -s "-screen 0 1920x1080x24"
//       body_pictures <out folder> [scene ...]
//
// Scenes: earth saturn jupiter moon generated black_hole sun horizon sun_far
// moon_far cool_star (all when none is named). A tool; nothing of the program runs it.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/app_fixture.h"
#include "app/run.h"
#include "app/sdl_shell.h"
#include "astro/builtin_stars.h"
#include "astro/solar_system.h"
#include "astro/star_sampling.h"
#include "astro/star_streamer.h"
#include "data/star_physics.h"
#include "render/gpu/library.h"
#include "sim/camera_queries.h"
#include "sim/initial_state.h"
#include "sim/scene_assembly.h"
#include "sim/targets.h"
#include "support/test_support.h"
#include "ui/ui_pass.h"

namespace {

using namespace orvessa;
using namespace orvessa::app;

constexpr size_t JUPITER_INDEX = 5, SATURN_INDEX = 6, MOON_INDEX = FIRST_MOON_INDEX;

struct Session {
  std::unique_ptr<SdlShell> shell;
  test::SteppedClock clock;
  std::unique_ptr<App> app;

  void send(const AppEvent& e) { dispatch_app_event(*app, *shell, e); }
  void key(Key k) {
    send(KeyEvent{k, true, false});
    send(KeyEvent{k, false, false});
  }
  void frames(int count, double dt) {
    for (int i = 0; i < count; ++i) {
      clock.advance(dt);
      send(RedrawRequested{});
    }
  }
};

std::unique_ptr<Session> open_session() {
  auto s = std::make_unique<Session>();
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  if (!shell.ok()) {
    std::fprintf(stderr, "%s\n", shell.error().c_str());
    return nullptr;
  }
  s->shell = std::move(*shell);
  StarStreamerEnds streamer =
      start_star_streamer(std::make_shared<const LuminousClassStats>(build_luminous_class_stats()));
  SimStart start;
  start.settings.check_updates = false;
  start.settings.fullscreen = false;
  start.star_requests = std::move(streamer.requests);
  start.star_batches = std::move(streamer.batches);
  start.time = test::START_TIME;
  start.now = std::chrono::steady_clock::now();
  Sim sim = build_initial_sim(std::move(start));
  sim.random_state = 2026;
  AppServices services;
  services.now = s->clock.reader();
  services.ui = ui_layer();
  s->app = std::make_unique<App>(std::move(sim), std::nullopt, std::move(services));
  s->send(Resumed{});
  if (!s->app->renderer) {
    std::fprintf(stderr, "no renderer: %s\n", s->app->error.value_or("?").c_str());
    return nullptr;
  }
  for (int i = 0; i < 30 && !s->app->window_shown; ++i) {
    s->clock.advance(1.0 / 60.0);
    s->send(IdleTick{});
  }
  return s;
}

// F12, then frames until the file is written; moved to `out`.
bool screenshot(Session& s, const std::filesystem::path& out) {
  s.key(Key::F12);
  const std::string prefix = "Screenshot saved: ";
  for (int i = 0; i < 500; ++i) {
    s.frames(1, 1.0 / 60.0);
    const std::optional<std::string>& text = s.app->sim.status.text;
    if (text && text->starts_with(prefix)) {
      std::filesystem::rename(text->substr(prefix.size()), out);
      std::printf("%s\n", out.c_str());
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "no screenshot for %s\n", out.c_str());
  return false;
}

// Flies to each selected body with the autopilot and waits for the arrival.
void fly(Session& s, double limit_s = 60.0) {
  for (double t = 0.0; s.app->sim.autopilot.target && t < limit_s; t += 0.1) s.frames(1, 0.1);
}

// The camera `radii` radii from body `index` of the active system, along
// `dir` built from the body's frame: its sunward direction, the direction
// across, and its pole. Looks at the body's centre.
void view_body(Session& s, size_t index, double sunward, double across, double up, double radii,
               double look_offset = 0.0) {
  Sim& sim = s.app->sim;
  sim.autopilot = {};
  sim.follow_target.reset();
  sim.velocity = {};
  const StarSystem& system = *sim.system;
  const BodyRecord& body = system.bodies[index];
  const Vec3d p = system.positions[index];
  const Vec3d pole = vnormalise_or_zero(body.pole);
  // The root has no sunward side: any direction square to its pole stands in.
  const Vec3d to_sun = index == 0 ? vnormalise_or_zero(vcross(pole, fallback_axis(pole)))
                                  : vnormalise_or_zero(vscale(p, -1.0));
  const Vec3d side = vnormalise_or_zero(vcross(pole, to_sun));
  const Vec3d dir = vnormalise_or_zero(vadd(vadd(vscale(to_sun, sunward), vscale(side, across)), vscale(pole, up)));
  const Vec3d camera = vadd(p, vscale(dir, radii * body.radius_m));
  sim.camera = system.origin;
  add_metres(sim.camera, camera);
  Vec3d look = vsub(p, camera);
  // Aim past the centre, toward the sun side of the view.
  look = vadd(look, vscale(to_sun, look_offset * body.radius_m));
  sim.orientation = rotation_between(vnormalise_or_zero(look), pole);
}

// Frames for the sky cube's refresh to end and the exposure to settle, then the picture.
void settle_and_shoot(Session& s, const std::filesystem::path& out, int frames = 3) {
  s.frames(1, 1.0 / 60.0);
  for (int i = 0; i < 600 && s.app->renderer->faces_done < render::CUBE_FACES; ++i) s.frames(1, 1.0 / 60.0);
  s.app->sim.exposure = exposure_target(s.app->sim).target;
  s.frames(frames, 1.0 / 60.0);
  screenshot(s, out);
}

void scene_earth(Session& s, const std::filesystem::path& dir) {
  s.frames(10, 1.0 / 60.0);
  screenshot(s, dir / "earth.png");
}

void scene_saturn(Session& s, const std::filesystem::path& dir) {
  // Behind and above the sunward side: the ring's shadow on the globe and the globe's on the ring.
  s.frames(1, 1.0 / 60.0);
  view_body(s, SATURN_INDEX, 0.45, 0.8, 0.45, 5.0);
  settle_and_shoot(s, dir / "saturn.png");
}

void scene_jupiter(Session& s, const std::filesystem::path& dir) {
  s.frames(1, 1.0 / 60.0);
  view_body(s, JUPITER_INDEX, 1.0, 0.35, 0.15, 3.2);
  settle_and_shoot(s, dir / "jupiter.png");
}

void scene_moon(Session& s, const std::filesystem::path& dir) {
  // Low over the terminator, where the crater rims cast long shadows.
  s.frames(1, 1.0 / 60.0);
  view_body(s, MOON_INDEX, 0.25, 1.0, 0.1, 1.08, 0.4);
  settle_and_shoot(s, dir / "moon.png");
}

void scene_sun(Session& s, const std::filesystem::path& dir) {
  Sim& sim = s.app->sim;
  sim.settings.exposure_bias = -7.0;  // the disc well below white, so the limb shows
  s.frames(1, 1.0 / 60.0);
  view_body(s, 0, 0.0, 0.3, 1.0, 4.0);
  settle_and_shoot(s, dir / "sun.png");
}

// Earth's horizon from 1.35 radii: the view turned 55 degrees up from the
// centre, so the globe fills the lower part of the picture.
void scene_horizon(Session& s, const std::filesystem::path& dir) {
  s.frames(1, 1.0 / 60.0);
  view_body(s, EARTH_INDEX, 1.0, 0.3, 0.2, 1.35);
  Sim& sim = s.app->sim;
  const Vec3d look = quat_rotate(sim.orientation, {0.0, 0.0, -1.0});
  const Vec3d up = quat_rotate(sim.orientation, {0.0, 1.0, 0.0});
  const double a = 55.0 * 3.14159265358979 / 180.0;
  sim.orientation = rotation_between(vadd(vscale(look, std::cos(a)), vscale(up, std::sin(a))), up);
  settle_and_shoot(s, dir / "horizon.png");
}

// The Sun from 1.9 AU, off the view's centre.
void scene_sun_far(Session& s, const std::filesystem::path& dir) {
  s.frames(1, 1.0 / 60.0);
  view_body(s, 0, 0.0, 0.3, 1.0, 1.9 * 1.495978707e11 / s.app->sim.system->bodies[0].radius_m, 40.0);
  settle_and_shoot(s, dir / "sun_far.png");
}

// The Moon from 1.3 million km on its sunward side, Earth beside it.
void scene_moon_far(Session& s, const std::filesystem::path& dir) {
  s.frames(1, 1.0 / 60.0);
  view_body(s, MOON_INDEX, 1.0, 0.2, 0.1, 1.3e9 / s.app->sim.system->bodies[MOON_INDEX].radius_m);
  settle_and_shoot(s, dir / "moon_far.png");
}

// The Sun made a 2,560 K red dwarf (its colour and light), seen from where
// its planets would circle: 52 of its radii.
void scene_cool_star(Session& s, const std::filesystem::path& dir) {
  s.frames(1, 1.0 / 60.0);
  BodyRecord& star = s.app->sim.system->bodies[0];
  star.temperature_k = 2560.0;
  star.luminosity_w *= std::pow(2560.0 / 5772.0, 4.0);
  const Rgb c = star_colour(2560.0);
  star.appearance.colours = {c, c, c};
  view_body(s, 0, 0.0, 0.3, 1.0, 52.0, 6.0);
  settle_and_shoot(s, dir / "cool_star.png");
}

// A random star with J, then its first planet with N.
void scene_generated(Session& s, const std::filesystem::path& dir) {
  Sim& sim = s.app->sim;
  for (int i = 0; i < 400 && sim.resolved_stars->size() < 100; ++i) {
    s.frames(1, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const ObjectId sun = sim.system->host;
  s.key(Key::KeyJ);
  fly(s, 120.0);
  for (int i = 0; i < 20 && sim.system && sim.system->host == sun; ++i) s.frames(1, 0.1);
  if (!sim.system || sim.system->host == sun || sim.system->bodies.size() < 2) {
    std::fprintf(stderr, "no generated system entered\n");
    return;
  }
  std::printf("entered %s (%zu bodies)\n", sim.system->name.c_str(), sim.system->bodies.size());
  s.key(Key::KeyN);
  fly(s, 60.0);
  settle_and_shoot(s, dir / "generated.png");
}

// Next to Cygnus X-1: its system is entered once the star set holds it.
void scene_black_hole(Session& s, const std::filesystem::path& dir) {
  Sim& sim = s.app->sim;
  size_t row = 0;
  for (size_t i = 0; i < BUILTIN_STARS.size(); ++i) {
    if (std::string_view(BUILTIN_STARS[i].name) == "Cygnus X-1") row = i;
  }
  const StarRecord star = place_star(BUILTIN_STARS[row], static_cast<uint16_t>(row));
  sim.autopilot = {};
  sim.follow_target.reset();
  sim.selection.reset();
  sim.camera = cell_pos_from_light_years(vadd(star.position, {0.0, 0.0, 0.01}));
  for (int i = 0; i < 400 && !(sim.system && sim.system->host == star.id); ++i) {
    s.frames(1, 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!(sim.system && sim.system->host == star.id)) {
    std::fprintf(stderr, "the black hole's system was not entered\n");
    return;
  }
  // Slightly above the disc, the lensing region filling much of the view.
  view_body(s, 0, 1.0, 0.0, 0.15, 70.0);
  settle_and_shoot(s, dir / "black_hole.png");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: body_pictures <out folder> [scene ...]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::map<std::string, std::function<void(Session&, const std::filesystem::path&)>> scenes = {
      {"earth", scene_earth},     {"saturn", scene_saturn},       {"jupiter", scene_jupiter},
      {"moon", scene_moon},       {"generated", scene_generated}, {"black_hole", scene_black_hole},
      {"sun", scene_sun},         {"horizon", scene_horizon},     {"sun_far", scene_sun_far},
      {"moon_far", scene_moon_far}, {"cool_star", scene_cool_star}};
  std::vector<std::string> chosen;
  for (int i = 2; i < argc; ++i) chosen.push_back(argv[i]);
  if (chosen.empty()) {
    for (const auto& [name, run] : scenes) chosen.push_back(name);
  }
  if (Result<const render::gpu::Procs*> loaded = render::gpu::load_procs({ORV_GPU_LIBRARY}); !loaded.ok()) {
    std::fprintf(stderr, "%s\n", loaded.error().c_str());
    return 1;
  }
  const test::TempDir home;
  const test::ScopedEnv appdata("APPDATA", home.path().string());
  const test::ScopedEnv localappdata("LOCALAPPDATA", home.path().string());
  const test::ScopedEnv profile("USERPROFILE", home.path().string());
  for (const std::string& name : chosen) {
    const auto found = scenes.find(name);
    if (found == scenes.end()) {
      std::fprintf(stderr, "no scene %s\n", name.c_str());
      return 2;
    }
    std::unique_ptr<Session> s = open_session();
    if (!s) return 1;
    found->second(*s, dir);
    s->app->renderer.reset();
  }
  return 0;
}
