// The start-up: the event loop, the data pack, the settings, the star
// streamer, the initial simulation state, then the loop until the window
// closes, and the settings saved at the end.
#include "app/run.h"

#include <filesystem>

#include "app/app.h"
#include "app/native_window.h"
#include "app/renderer_setup.h"
#include "app/sdl_shell.h"
#include "astro/star_sampling.h"
#include "astro/star_streamer.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/pack_loader.h"
#include "data/pack_staging.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "platform/startup_mark.h"
#include "render/shader_warmup.h"
#include "settings/achievements.h"
#include "settings/settings_store.h"
#include "sim/initial_state.h"
#include "ui/ui_pass.h"
#include "update/updater.h"

namespace orvessa::app {

namespace {

// What a finished self-update left beside the executable; usually nothing.
void remove_replaced_executable() {
  const Result<platform::Path> exe = platform::executable_path();
  if (!exe.ok()) return;
  std::error_code ignored;
  std::filesystem::remove(replaced_executable_path(*exe), ignored);
}

}  // namespace

void adjust_start_settings(Settings& s, bool render_test) {
  s.fullscreen = s.start_fullscreen;
  if (!render_test) return;
  s.fullscreen = false;
  s.render_scale = 0.25;
  s.galaxy_quality = 0;
  s.cube_res = 64;  // smaller than the settings file allows: a quick sky
  s.terrain_quality = 0;
  s.atmo_quality = 0;
  s.fps_limit = 0;
  s.lensing_quality = 0;
  s.texture_quality = 0;
  s.check_updates = false;
  s.auto_install_updates = false;
}

std::optional<StartFailure> run(const std::optional<std::string>& render_test_report) {
  platform::startup_mark("start");
  recover_abandoned_stagings(data_pack_root());  // what a killed download left
  // Creating the shell also names the program for the window system.
  Result<std::unique_ptr<SdlShell>> shell = SdlShell::create();
  if (!shell.ok()) {
    // Without a display to open a window on, no GPU would help.
    if (std::optional<std::string> missing = missing_display())
      return StartFailure{"event loop: " + *missing, StartAdvice::Display};
    return StartFailure{"event loop: " + shell.error()};
  }
  platform::startup_mark("event loop");

  init_data_pack();
  LoadedSettings read = load_settings_known();
  SettingsFile& loaded = read.file;
  platform::startup_mark("settings");
  adjust_start_settings(loaded.settings, render_test_report.has_value());
  set_universe_seed(loaded.settings.universe_seed);

  StarStreamerEnds streamer =
      start_star_streamer(std::make_shared<const LuminousClassStats>(build_luminous_class_stats()));

  SimStart start;
  start.settings = std::move(loaded.settings);
  start.bookmarks = std::move(loaded.bookmarks);
  start.star_requests = std::move(streamer.requests);
  start.star_batches = std::move(streamer.batches);
  start.time = platform::j2000_time_now();
  start.now = Clock::now();
  start.achievements = load_achievements();
  if (!render_test_report) start.settings_unwritable = settings_folder_unwritable();
  remove_replaced_executable();
  Sim sim = build_initial_sim(std::move(start));
  // The writer needs not read again the file it is handed, nor check records
  // that came from it.
  sim.settings_saves.know(std::move(read.known));
  // What a close would save from now on: the settings the program starts with.
  if (!render_test_report) publish_closing_save(sim);
  platform::startup_mark("simulation");

  std::optional<platform::Path> report;
  if (render_test_report) report = platform::Path(*render_test_report);
  AppServices services;
  services.ui = ui_layer();
  // The render test's frames must show everything from the first one.
  if (!report) services.make_renderer = render::Renderer::create_warming_shaders;
  App app(std::move(sim), std::move(report), std::move(services));
  (*shell)->run(app);

  // The render test changed the settings for itself only. The window goes
  // first: the last save (usually one with nothing new to write) waits for
  // the saves still under way.
  if (!app.render_test_report) {
    platform::claim_the_end();  // a quit watcher that ended the program saved in its place
    (*shell)->hide_window();
    (void)save_settings(app.sim);
  }
  // The window is closed and the settings are saved: nothing is left to do.
  // A shader warm-up worker still inside the driver's compiler is not waited
  // for (seconds on a busy machine), nor is a set-up let go by a quit during
  // the start, nor the release of the GPU device (on the software driver up
  // to two seconds on a busy machine, even once every worker has ended): the
  // process ends at once, without the libraries' exit handlers running under
  // a worker (shader_warmup.h says why the driver's cache stays sound).
  if (app.renderer) {
    app.renderer->warmup.reset();
    if (app.renderer->sky_worker) app.renderer->sky_worker->stop();
  }
  if (!app.error) platform::end_process_now(0);
  // A set-up let go by a quit may still be inside the driver with the
  // window's surface: the window library is not ended under it (the window
  // would be destroyed, and the driver would report the lost surface after
  // the failure's message); main_entry ends the process without it.
  if (renderer_setup_let_go()) (void)shell->release();
  app.renderer.reset();  // its surface before the window, the window before SDL ends
  // A render test stopped from outside says so, and no GPU is to blame.
  return StartFailure{*app.error, app.quit_signalled ? StartAdvice::None : StartAdvice::Gpu};
}

}  // namespace orvessa::app
