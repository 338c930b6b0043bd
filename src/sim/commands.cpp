/*
 * Carries out one discrete command at a time by changing the simulation state directly: the switch
 * in handle_command_key does short work in place and calls a helper for the rest. Travel goes
 * through go_to_target, while manual steps such as centring first drop the trip under way. A
 * changed setting restarts the autosave countdown instead of saving at once. Open panels are plain
 * flags plus the optional search text, so a command that opens one has to close its rivals itself.
 * Callbacks in ui_layer may be empty and are tested before use.
 */
#include "sim/commands.h"

// Sections: small shared steps; the commands that need more than a line
// (follow, home, next and previous body, random star, back, time rate,
// flight path); the dispatch by code.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "astro/exoplanet_system.h"
#include "base/format.h"
#include "base/splitmix.h"
#include "platform/create_new_file.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "settings/settings_store.h"
#include "sim/achievement_triggers.h"
#include "sim/autopilot.h"
#include "sim/bookmarks.h"
#include "sim/camera_queries.h"
#include "sim/picking.h"
#include "sim/star_set.h"
#include "sim/targets.h"
#include "sim/tours.h"

namespace orvessa {

namespace {

constexpr double EXPOSURE_STEP_EV = 0.5;
constexpr double EXPOSURE_LIMIT_EV = 8.0;
constexpr double STAR_BRIGHTNESS_STEP = 1.4;
constexpr double STAR_BRIGHTNESS_MIN = 0.02;
constexpr double STAR_BRIGHTNESS_MAX = 20.0;
// Index of the rate 1 in TIME_RATE_STEPS; it must move with that entry if the ladder changes.
constexpr size_t REAL_TIME_STEP = 7;
constexpr int RANDOM_STAR_ATTEMPTS = 500;
constexpr double RANDOM_STAR_MIN_LY = 3.0;
constexpr double RANDOM_STAR_MAX_LY = 80.0;
constexpr double DIRECTOR_SECONDS = 3.0;

// ---- Small shared steps -----------------------------------------------------------

void end_trip(Sim& sim) {
  sim.autopilot.target.reset();
  sim.home_pending = false;
}

// Puts the countdown back to its full length, so a run of quick changes keeps pushing the save
// back.
void setting_changed(Sim& sim) { sim.autosave_countdown = AUTOSAVE_DELAY_S; }

// Flips a setting and says which way it went.
void toggle_setting(Sim& sim, bool& setting, const char* when_was_on, const char* when_was_off) {
  // The message is picked from the old value, so this has to come before the flip.
  sim.status.show(setting ? when_was_on : when_was_off);
  setting = !setting;
  setting_changed(sim);
}

void close_search(Sim& sim) { sim.search_text.reset(); }

void run_search(Sim& sim) {
  if (sim.ui_layer.run_search) sim.ui_layer.run_search(sim);
}

// ---- Follow, home, next and previous body, random star ---------------------------

void follow(Sim& sim) {
  end_trip(sim);
  sim.pending_zoom = 0.0;
  // While something is followed the command only switches following off, even if another object is
  // selected by now; a second press then follows that one.
  if (sim.follow_target) {
    sim.follow_target.reset();
    sim.follow_anchor.reset();
    sim.status.show("Follow: off");
    return;
  }
  if (!sim.selection) return;
  sim.follow_target = sim.selection;
  sim.follow_anchor.reset();
  // Seeding the anchor here makes the object's motion count from this moment. If the position does
  // not resolve, the anchor stays empty and apply_flight_input either sets it on the next frame or
  // ends the following.
  if (const std::optional<TargetPosition> where = target_position(sim, *sim.selection))
    sim.follow_anchor = where->position;
  sim.status.show(fmt::format("Following {}", target_name(sim, *sim.selection)));
}

// Starts a trip to Earth from the Sun's star record, so it does not depend on which system is
// active. Without the record or Earth it gives up with no message. The waiting flag is cleared
// first, so a failed attempt is not repeated every frame.
void home(Sim& sim) {
  sim.home_pending = false;
  const ObjectId sun = ObjectId::builtin(0);
  const std::optional<StarRecord> record = lookup_star(sim, sun);
  if (!record) return;
  // Built afresh only to find Earth's place in the list.
  const std::optional<size_t> earth = find_earth(build_exoplanet_system(*record).bodies);
  if (!earth) return;
  go_to_target(sim, BodyTarget{sun, *earth});
}

// Treats the bodies of the active system as a ring in list order. Index 0 stands for the host
// star, and a selection that is not a body of this system also counts as index 0.
void step_body(Sim& sim, bool forward) {
  if (!sim.system || sim.system->bodies.empty()) return;
  const uint64_t n = sim.system->bodies.size();
  const ObjectId host = sim.system->host;
  uint64_t current = 0;
  if (const auto* body = sim.selection ? std::get_if<BodyTarget>(&*sim.selection) : nullptr; body && body->host == host)
    current = body->index;
  // The values are unsigned, so n is added before 1 is taken away. With 4 bodies, back from 0
  // gives (4 + 0 - 1) % 4 = 3, and forward from 3 gives 4 % 4 = 0, the star.
  const uint64_t next = forward ? (current + 1) % n : (n + current - 1) % n;
  if (next == 0) go_to_target(sim, StarTarget{host});
  else go_to_target(sim, BodyTarget{host, next});
}

// Draws stars until one lies more than 3 and less than 80 light-years from the camera. The cap of
// 500 draws keeps a region with few such stars from holding up the frame; if none turns up,
// nothing happens.
void random_star(Sim& sim) {
  const StarList& stars = *sim.resolved_stars;
  if (stars.empty()) return;
  const Vec3d camera = camera_position_ly(sim);
  for (int attempt = 0; attempt < RANDOM_STAR_ATTEMPTS; ++attempt) {
    const StarRecord& star = stars[splitmix_next(sim.random_state) % stars.size()];
    const double d = vlength(vsub(star.position, camera));
    if (d > RANDOM_STAR_MIN_LY && d < RANDOM_STAR_MAX_LY) {
      go_to_target(sim, StarTarget{star.id});
      return;
    }
  }
}

// ---- Back, time rate, time, flight path ------------------------------------------

void back(Sim& sim) {
  // One press undoes one thing, and the order of these tests decides which: a search open over the
  // workbench closes first, and the workbench needs a second press.
  if (sim.search_text) {
    close_search(sim);
  } else if (sim.workbench_open) {
    sim.workbench_open = false;
  } else if (sim.workspace_open) {
    sim.workspace_open = false;
  } else if (sim.help_shown) {
    sim.help_shown = false;
  } else if (sim.playback.mode != PlaybackMode::Idle) {
    // Shown before the stop, so that a message from stop_playback is not overwritten.
    sim.status.show("Playback stopped");
    stop_playback(sim);  // a video says how many frames it saved, now or once the last is written
  } else if (sim.tour.phase != TourPhase::None) {
    stop_tour(sim);
    sim.status.show("Tour stopped");
  } else if (!sim.autopilot.target) {
    // The menu opens or closes only when nothing above applies and no trip is running. During a
    // trip the press cancels the trip and leaves the menu as it is.
    sim.menu_open = !sim.menu_open;
  } else {
    end_trip(sim);
  }
}

// Moves one entry along the ladder and also ends a pause. From 100 (index 9) faster gives 1000;
// from 1 slower gives -1, so time runs backwards. A rate of 50 is not on the ladder and counts as
// index 7, so faster gives 10.
void step_time_rate(Sim& sim, bool faster) {
  size_t i = REAL_TIME_STEP;  // a rate set otherwise starts from real time
  for (size_t k = 0; k < TIME_RATE_STEPS.size(); ++k) {
    if (std::fabs(TIME_RATE_STEPS[k] - sim.time_rate) < 1e-9) {
      i = k;
      break;
    }
  }
  // Capping at the last index but one before adding keeps the result in range: from 14, min(14,
  // 13) + 1 is 14 again.
  if (faster) i = std::min(i, TIME_RATE_STEPS.size() - 2) + 1;
  else if (i > 0) --i;
  sim.time_rate = TIME_RATE_STEPS[i];
  sim.paused = false;
  sim.status.show(fmt::format("Time rate x{:.0f}", sim.time_rate));
}

void set_time_to_now(Sim& sim) {
  sim.time = platform::j2000_time_now();
  // The rate returns to 1 as well, or the clock would drift away from the present straight after.
  sim.time_rate = 1.0;
  sim.paused = false;
  sim.status.show("Time set to now");
}

void record_flight_path(Sim& sim) {
  if (sim.recording) {
    sim.recording = false;
    const size_t n = sim.flight_path.size();
    // A path of n samples spans n - 1 intervals; the test for 0 keeps the unsigned n - 1 from
    // wrapping round.
    const double seconds = n == 0 ? 0.0 : static_cast<double>(n - 1) / FLIGHT_SAMPLES_PER_SECOND;
    sim.status.show(
        fmt::format("Flight path recorded ({:.0f} s) - F8 plays it, Ctrl+F8 saves video frames", seconds));
    if (seconds >= DIRECTOR_SECONDS) announce_achievement(sim, "DIRECTOR");
    return;
  }
  stop_playback(sim);
  sim.flight_path.clear();
  // The first sample is taken at once and the timer starts from 0, so the path begins at the view
  // where recording was switched on.
  take_flight_sample(sim);
  sim.recording = true;
  sim.flight_sample_timer = 0.0;
  sim.status.show("Recording flight path - fly around, then press F7 again to stop");
}

void play_flight_path(Sim& sim, bool save_video) {
  // Playing cuts off a running recording without its closing message or achievement, but the
  // samples taken so far are kept and played.
  sim.recording = false;
  if (sim.flight_path.size() < 2) {
    sim.status.show("No flight path yet - press F7 to record one");
    return;
  }
  platform::Path folder;
  if (save_video) {
    const double unix = platform::unix_time_now();
    // A clock set before 1970 gives a negative value, and converting that to an unsigned type is
    // undefined, so it counts as 0.
    const uint64_t seconds = unix > 0.0 ? static_cast<uint64_t>(unix) : 0;
    // A new folder each time: a second video within the same second must not
    // meet the frames of the first.
    platform::CreatedFolder made = platform::create_new_folder_numbered(
        platform::join_path(platform::screenshot_dir(), fmt::format("flight-{}", seconds)));
    // The folder is made before the trip, tour and following are ended, so a failure here leaves
    // those three as they were.
    if (made.error) {
      sim.status.show(fmt::format("Cannot create the video folder: {}", made.error.message()));
      return;
    }
    folder = std::move(made.path);
  }
  sim.autopilot.target.reset();
  sim.tour.phase = TourPhase::None;
  sim.follow_target.reset();
  // The message needs the folder's path, which the call to start_playback moves away.
  sim.status.show(save_video ? fmt::format("Saving video frames to {}", folder.string())
                             : std::string("Playing flight path - Esc stops"));
  start_playback(sim, save_video, std::move(folder));
}

}  // namespace

// ---- Dispatch ---------------------------------------------------------------------

void handle_command_key(Sim& sim, Command command, bool double_click, std::array<double, 2> pointer) {
  Settings& settings = sim.settings;
  switch (command) {
    case Command::GoTo:
      if (sim.selection) go_to_target(sim, *sim.selection);
      else sim.status.show("Nothing selected - click an object first");
      break;
    case Command::Centre:
      end_trip(sim);
      if (sim.selection)
        if (const std::optional<TargetPosition> where = target_position(sim, *sim.selection)) {
          const Vec3d d = position_delta(where->position, sim.camera);
          // A camera exactly at the target has no direction to turn to, so the orientation stays.
          if (d != Vec3d{}) sim.orientation = rotation_between(d, rotate_axis(sim.orientation));
        }
      break;
    case Command::Follow: follow(sim); break;
    case Command::Home: home(sim); break;
    case Command::NextBody: step_body(sim, true); break;
    case Command::PreviousBody: step_body(sim, false); break;
    case Command::RandomStar: random_star(sim); break;
    case Command::Back: back(sim); break;
    case Command::Pause:
      sim.status.show(sim.paused ? "Time running" : "Time paused");
      sim.paused = !sim.paused;
      break;
    case Command::Faster: step_time_rate(sim, true); break;
    case Command::Slower: step_time_rate(sim, false); break;
    case Command::RealTime:
      sim.time_rate = 1.0;
      sim.paused = false;
      sim.status.show("Real-time rate");
      break;
    case Command::Now: set_time_to_now(sim); break;
    case Command::ExposureUp:
    case Command::ExposureDown: {
      const double step = command == Command::ExposureUp ? EXPOSURE_STEP_EV : -EXPOSURE_STEP_EV;
      // Sixteen steps of 0.5 lead from 0 to either limit, and further presses stay there.
      settings.exposure_bias = std::clamp(settings.exposure_bias + step, -EXPOSURE_LIMIT_EV, EXPOSURE_LIMIT_EV);
      setting_changed(sim);
      sim.status.show(fmt::format("Exposure {}", format_slider_ev(settings.exposure_bias)));
      break;
    }
    case Command::BrighterStars:
      // Steps multiply, so each press changes the brightness by the same ratio: 1, 1.4, 1.96. From
      // 15 the product 21 is cut to 20, and one step down then gives about 14.29, not 15.
      settings.star_brightness = std::min(settings.star_brightness * STAR_BRIGHTNESS_STEP, STAR_BRIGHTNESS_MAX);
      setting_changed(sim);
      sim.status.show(fmt::format("Star brightness x{:.2f}", settings.star_brightness));
      break;
    case Command::FainterStars:
      settings.star_brightness = std::max(settings.star_brightness / STAR_BRIGHTNESS_STEP, STAR_BRIGHTNESS_MIN);
      setting_changed(sim);
      sim.status.show(fmt::format("Star brightness x{:.2f}", settings.star_brightness));
      break;
    case Command::Orbits: toggle_setting(sim, settings.orbits, "Orbits hidden", "Orbits shown"); break;
    case Command::Labels: toggle_setting(sim, settings.labels, "Labels hidden", "Labels shown"); break;
    case Command::Help: sim.help_shown = !sim.help_shown; break;
    case Command::Hud: sim.hud_shown = !sim.hud_shown; break;
    case Command::FrameRate:
      toggle_setting(sim, settings.show_fps, "Frame rate hidden", "Frame rate shown");
      break;
    case Command::Menu:
      sim.workbench_open = false;
      close_search(sim);
      sim.workspace_open = false;
      sim.menu_open = !sim.menu_open;
      break;
    case Command::Search:
      sim.menu_open = false;
      sim.workbench_open = false;
      sim.workspace_open = false;
      // The presence of the text, not its content, marks the search as open; back and
      // gate_flight_input test for just that.
      sim.search_text = std::string();
      sim.search_selected = false;
      run_search(sim);
      break;
    case Command::Atmosphere:
      if (sim.ui_layer.open_spectroscopy_workspace) sim.ui_layer.open_spectroscopy_workspace(sim);
      break;
    case Command::Science:
      sim.workbench_open = !sim.workbench_open;
      // The other panels are closed and the snapshot refreshed only on opening; closing leaves
      // everything else alone.
      if (sim.workbench_open) {
        close_search(sim);
        sim.menu_open = false;
        sim.workspace_open = false;
        sim.help_shown = false;
        if (sim.ui_layer.refresh_science_snapshot) sim.ui_layer.refresh_science_snapshot(sim);
      }
      break;
    case Command::Bookmark: add_bookmark(sim); break;
    case Command::Screenshot: sim.screenshot_requested = true; break;
    case Command::Deselect:
      // Following and its anchor go together with the selection, and the rest of a zoom is dropped
      // so the camera does not keep gliding toward an object no longer chosen.
      sim.selection.reset();
      sim.follow_target.reset();
      sim.follow_anchor.reset();
      end_trip(sim);
      sim.pending_zoom = 0.0;
      break;
    case Command::Fullscreen:
      settings.fullscreen = !settings.fullscreen;
      setting_changed(sim);
      break;
    case Command::Record: record_flight_path(sim); break;
    case Command::Play: play_flight_path(sim, false); break;
    case Command::PlayAndSave: play_flight_path(sim, true); break;
    case Command::Pick: handle_pick(sim, pointer, double_click); break;
  }
}

}  // namespace orvessa
