// One frame, in order: frame time, flight input, the interface's pointer,
// sizes, the frame update, a pending pick, fullscreen, the frame record, the
// renderer, the read-back (screenshot, video frame or render test), the
// "sky complete" mark, quit and restart, and the frame-rate limit.
#include "app/redraw.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "app/render_test.h"
#include "base/cell_pos.h"
#include "base/log.h"
#include "data/catalogue_state.h"
#include "platform/process.h"
#include "platform/quit_signal.h"
#include "platform/startup_mark.h"
#include "render/png.h"
#include "render/post.h"
#include "settings/settings_store.h"
#include "sim/camera_queries.h"
#include "sim/commands.h"
#include "sim/flight_path.h"

namespace orvessa::app {

namespace {

constexpr double MIN_DT = 0.0001;
constexpr double MAX_DT = 0.1;  // a stall does not throw the camera across the galaxy
constexpr double VIDEO_DT = 1.0 / 30.0;
constexpr double SCREENSHOT_SECONDS = 5.0;
// Ray-march steps per cube texel for the settings' galaxy quality 0..3.
constexpr std::array<float, 4> GALAXY_STEPS = {48.0f, 80.0f, 128.0f, 200.0f};

bool held(const KeySet& keys, Key k) { return keys.contains(k); }

// The video image this frame asked for, taken out of the simulation with
// what its writer needs to answer for it.
struct VideoImage {
  platform::Path path;
  uint64_t session = 0;
  uint32_t number = 0;
  std::shared_ptr<VideoFrames> frames_on_disk;
};

std::optional<VideoImage> take_video_image(Sim& sim) {
  std::optional<platform::Path> path = std::exchange(sim.video_frame_path, std::nullopt);
  if (!path) return std::nullopt;
  const Playback& p = sim.playback;
  return VideoImage{std::move(*path), p.session, p.frame, p.frames_on_disk};
}

// Hands the image to a writer thread, which answers on the App's channel. A
// screenshot whose name is taken (a second one within the same second) gets
// the next free numbered name; a video frame keeps its own, and its writer
// keeps the video's frames on disk without a gap before it answers.
void save_image(App& app, render::Screenshot shot, std::optional<VideoImage> video) {
  platform::Path path = video ? std::move(video->path) : screenshot_file(platform::unix_time_now());
  platform::Path folder = path.has_parent_path() ? path.parent_path() : platform::screenshot_dir();
  const render::PngName naming = video ? render::PngName::Exact : render::PngName::NumberedIfTaken;
  ScreenshotWritten told{path, video.has_value(), std::nullopt, video ? video->session : 0,
                         video ? video->number : 0};
  auto answer = [reply = app.screenshot_sender, told, frames = video ? std::move(video->frames_on_disk) : nullptr](
                    const Result<render::WrittenPng>& outcome) {
    ScreenshotWritten w = told;
    if (outcome.ok()) {
      w.path = outcome->path;  // the name it was given
      if (frames) w.removed = !frames->keep(w.video_frame_number, outcome->identity);
    } else {
      w.error = outcome.error();
      if (frames) frames->fail(w.video_frame_number, *w.error);
    }
    reply.send(std::move(w));
  };
  render::start_png_writer(std::move(folder), std::move(shot.rgb), path, shot.width, shot.height, naming,
                           std::move(answer));
  ++app.screenshot_writers;
}

// The thread sleeps between looks at the writers' answers while the program
// waits for them to end.
constexpr auto WRITER_POLL = std::chrono::milliseconds(5);

}  // namespace

void take_screenshot_replies(App& app) {
  for (;;) {
    Polled<ScreenshotWritten> polled = app.screenshot_replies.try_recv();
    if (polled.status != Poll::Value) return;
    const ScreenshotWritten& w = *polled.value;
    if (app.screenshot_writers > 0) --app.screenshot_writers;
    // Video frames come many a second: the playback counts them, and the
    // first that could not be saved stops it and says why, once.
    if (w.video_frame) {
      const VideoFrameOutcome outcome =
          w.error ? VideoFrameOutcome::Failed : w.removed ? VideoFrameOutcome::Removed : VideoFrameOutcome::Kept;
      video_frame_done(app.sim, w.video_session, w.video_frame_number, outcome, w.error.value_or(""));
      continue;
    }
    if (w.error) {
      log::warn("orvessa::app", "screenshot failed: {}", *w.error);
      app.sim.status.show(fmt::format("Screenshot failed: {}", *w.error), SCREENSHOT_SECONDS);
    } else {
      app.sim.status.show(fmt::format("Screenshot saved: {}", w.path.string()), SCREENSHOT_SECONDS);
    }
  }
}

bool finish_screenshot_writes(App& app, Clock::duration bound) {
  // Real time, not the frames' clock: the writers run on it.
  const Instant give_up = Clock::now() + bound;
  for (;;) {
    take_screenshot_replies(app);
    if (app.screenshot_writers == 0) return true;
    if (Clock::now() >= give_up) {
      log::warn("orvessa::app", "the program ends with {} picture(s) still being written", app.screenshot_writers);
      return false;
    }
    std::this_thread::sleep_for(WRITER_POLL);
  }
}

double frame_elapsed(Instant last, Instant now) {
  return now < last ? 0.0 : std::chrono::duration<double>(now - last).count();
}

double frame_dt(Instant last, Instant now, bool saving_video) {
  if (saving_video) return VIDEO_DT;
  return std::clamp(frame_elapsed(last, now), MIN_DT, MAX_DT);
}

FrameInput take_frame_input(App& app) {
  FrameInput in;
  const KeySet& k = app.pressed_keys;
  if (!k.empty()) {
    in.forward = double(held(k, Key::KeyW)) - double(held(k, Key::KeyS)) + double(held(k, Key::ArrowUp)) -
                 double(held(k, Key::ArrowDown));
    in.right = double(held(k, Key::KeyD)) - double(held(k, Key::KeyA)) + double(held(k, Key::ArrowRight)) -
               double(held(k, Key::ArrowLeft));
    in.up = double(held(k, Key::KeyR)) - double(held(k, Key::KeyF));
    in.roll = double(held(k, Key::KeyE)) - double(held(k, Key::KeyQ));
    in.fast = held(k, Key::ShiftLeft) || held(k, Key::ShiftRight);
  }
  in.look_delta = std::exchange(app.look_delta, {});
  in.orbit_delta = std::exchange(app.orbit_delta, {});
  in.pan_delta = std::exchange(app.pan_delta, {});
  in.wheel = app.wheel;
  in.slow = app.ctrl;
  in.wheel_speed = app.ctrl;
  return in;
}

render::RenderFrame fill_render_frame(Sim& sim, bool screenshot) {
  const Settings& s = sim.settings;
  const bool reference_galaxy = s.universe_seed == 0;
  render::RenderFrame f;
  f.globals = sim.globals;
  // An all-zero uniform has no brightness: no deep-sky sprite shows.
  f.dso = reference_galaxy ? sim.dso_uniform : render::DsoU{};
  if (std::exchange(sim.stars_changed, false)) {
    f.stars = std::span<const render::StarIn>(*sim.star_instances);
    f.stars_owner = sim.star_instances;
  }
  if (std::exchange(sim.deep_sky_changed, false))
    f.deep_sky = std::span<const render::Inst>(sim.deep_sky_instances);
  f.bodies = sim.body_draws;
  f.lines = sim.line_vertices;
  f.glyphs = sim.ui_draw.instances;
  if (sim.sky_restart || sim.sky_moved) {
    sim.sky_camera = cell_pos_to_light_years(sim.camera);
    sim.sky_camera_radius = sim.star_set_radius;
  }
  f.sky_camera = {static_cast<float>(sim.sky_camera[0]), static_cast<float>(sim.sky_camera[1]),
                  static_cast<float>(sim.sky_camera[2]), static_cast<float>(sim.sky_camera_radius)};
  f.sky_restart = std::exchange(sim.sky_restart, false);
  f.sky_moved = std::exchange(sim.sky_moved, false);
  f.milky_way_brightness = static_cast<float>(sim.milky_way_brightness);
  f.bloom = static_cast<float>(s.bloom);
  double r = std::fmod(sim.time, 1000.0);
  if (r < 0.0) r += 1000.0;
  f.time = static_cast<float>(r);
  f.texture_quality = s.texture_quality;
  f.render_scale = static_cast<float>(s.render_scale);
  f.cube_res = s.cube_res;
  f.galaxy_steps = GALAXY_STEPS[std::min<uint32_t>(s.galaxy_quality, 3)];
  f.tonemapper = s.tonemapper;
  f.vignette = static_cast<float>(s.vignette);
  f.vsync = s.vsync;
  f.distant_galaxies = s.distant_galaxies;
  f.screenshot = screenshot;
  f.deep_sky_shown = s.deep_sky && reference_galaxy && !sim.deep_sky_instances.empty();
  f.data_pack = current_data_pack();
  return f;
}

bool follow_stillness(App& app, Instant now) {
  const Sim& sim = app.sim;
  const ViewPose pose = view_pose(sim);
  const double pixel_angle = 2.0 * std::tan(sim.fov / 2.0) / std::max(sim.render_size[1], 1.0);
  if (!app.view || view_moved(*app.view, pose, pixel_angle, nearest_surface_distance(sim))) app.still_since = now;
  app.view = pose;
  return frame_elapsed(app.still_since, now) >= STILL_AFTER_S;
}

Clock::duration frame_sleep(uint32_t fps_limit, Instant frame_start, Instant now) {
  if (fps_limit == 0) return Clock::duration::zero();
  const auto budget = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps_limit));
  const Clock::duration spent = now < frame_start ? Clock::duration::zero() : now - frame_start;
  return spent < budget ? budget - spent : Clock::duration::zero();
}

uint32_t frame_limit(uint32_t setting, bool resting) {
  if (!resting) return setting;
  return setting == 0 ? RESTING_FPS : std::min(setting, RESTING_FPS);
}

platform::Path screenshot_file(double unix_seconds) {
  const uint64_t whole = unix_seconds > 0.0 ? static_cast<uint64_t>(unix_seconds) : 0;
  return platform::join_path(platform::screenshot_dir(), fmt::format("orvessa-{}.png", whole));
}

void handle_redraw(App& app, Shell& shell) {
  Sim& sim = app.sim;
  const Instant frame_start = app.services.now();
  const double dt = frame_dt(app.last_frame, frame_start, sim.playback.mode == PlaybackMode::SavingVideo);
  app.last_frame = frame_start;

  const FrameInput input = take_frame_input(app);
  // Workers waiting for the clipboard are answered whether or not a frame is drawn.
  sim.clipboard.serve(shell);
  // Before the renderer exists nothing advances; this frame's drags are
  // dropped, the wheel and the click edge wait for the first real frame.
  if (!app.renderer) return;
  render::Renderer& renderer = *app.renderer;

  sim.ui_input = take_ui_input(app);

  // Planned pixels: the renderer may draw a moving view smaller.
  const auto [planned_w, planned_h] = render::planned_scene_size(
      renderer.surface_config.width, renderer.surface_config.height, static_cast<float>(sim.settings.render_scale));
  sim.render_size = {static_cast<double>(planned_w), static_cast<double>(planned_h)};
  // Measured from the last frame that advanced the simulation, the first one
  // from when the state was built: the seconds spent opening the window and
  // setting up the renderer count too, so a date at the real-time rate stays
  // the wall clock.
  sim.frame_seconds = frame_elapsed(app.advanced_at, frame_start);
  app.advanced_at = frame_start;
  update_frame(sim, dt, input, renderer.surface_config.width, renderer.surface_config.height, shell.scale_factor(),
               app.services.ui);
  // Frames drawn while the window is still hidden come as fast as the idle
  // loop turns: the shown frame rate starts with the window.
  if (!app.window_shown) {
    sim.fps = INITIAL_FPS;
    sim.fps_measured = false;
  }

  // The pick sees the state after this frame's update. A click that this
  // frame's interface pass took (the pointer had just reached a button when
  // it was pressed) is not also a pick.
  if (const std::optional<PendingPick> pick = std::exchange(app.pending_pick, std::nullopt))
    if (!sim.pointer_over_ui) handle_command_key(sim, Command::Pick, pick->double_click, pick->position);

  if (sim.settings.fullscreen != app.fullscreen_applied) {
    app.fullscreen_applied = sim.settings.fullscreen;
    shell.set_fullscreen(app.fullscreen_applied);
  }

  // A quit asked while this frame was prepared: the frame is not drawn (on
  // the software driver the drawing is the second or more that the end would
  // wait for), and the loop's next look closes. A frame that is to take a
  // picture asked for is drawn: the close would draw it anyway.
  if (!sim.screenshot_requested && shell.quit_asked()) return;
  // The drawing may hold this thread inside the GPU driver for seconds: a
  // quit signal meanwhile ends the program from its watcher, with this
  // frame's settings saved.
  if (!app.render_test_report) publish_closing_save(sim);

  // Both requests are taken whatever comes of them: a frame that saves a video
  // image answers an F12 of the same frame with that image, unannounced.
  std::optional<VideoImage> video = take_video_image(sim);
  const bool f12 = std::exchange(sim.screenshot_requested, false);
  const bool screenshot = video.has_value() || f12 || render_test_ready(app);
  render::RenderFrame frame = fill_render_frame(sim, screenshot);
  frame.still = follow_stillness(app, frame_start);
  std::optional<render::Screenshot> shot = renderer.render_frame(frame);
  // The eye adapts to the sky on screen, which lags the camera by a refresh.
  sim.shown_sky = renderer.shown_sky;

  if (shot) {
    if (app.render_test_report) {
      finish_render_test(app, shell, *shot);
      return;
    }
    save_image(app, std::move(*shot), std::move(video));
  } else if (video) {
    video_frame_done(sim, video->session, video->number, VideoFrameOutcome::Failed,
                     std::string(VIDEO_FRAME_NOT_DRAWN));  // its image is missing
  }
  take_screenshot_replies(app);

  if (!app.sky_complete_logged && renderer.sky_complete()) {
    app.sky_complete_logged = true;
    platform::startup_mark("sky complete");
  }

  // A picture asked for is on disk before the program ends.
  if (sim.quit_requested || sim.restart_requested) (void)finish_screenshot_writes(app, SCREENSHOT_WRITE_GRACE);
  if (sim.quit_requested) shell.exit();
  if (sim.restart_requested) {
    platform::claim_the_end();  // the save and the relaunch are this thread's, not the quit watcher's
    (void)save_settings(sim);  // a failure has shown its own warning; the restart goes on
    if (app.services.relaunch) app.services.relaunch();
    else platform::relaunch();
  }

  const uint32_t limit = frame_limit(sim.settings.fps_limit, renderer.rests());
  const Clock::duration pause = frame_sleep(limit, frame_start, app.services.now());
  if (pause > Clock::duration::zero()) {
    if (app.services.sleep) app.services.sleep(pause);
    else std::this_thread::sleep_for(pause);
  }
}

}  // namespace orvessa::app
