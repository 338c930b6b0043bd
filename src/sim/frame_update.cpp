#include "sim/frame_update.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "astro/orbit.h"
#include "base/log.h"
#include "base/text.h"
#include "data/catalogue_state.h"
#include "data/data_download.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "data/download_status.h"
#include "platform/process.h"
#include "settings/settings_store.h"
#include "sim/achievement_triggers.h"
#include "sim/autopilot.h"
#include "sim/flight.h"
#include "sim/scene_assembly.h"
#include "sim/star_set.h"
#include "sim/targets.h"
#include "sim/tours.h"
#include "sim/ui_actions.h"
#include "update/update_config.h"

namespace orvessa {

namespace {

constexpr double DEGREE = 0.017453292519943295;
constexpr uint64_t DATA_OFFER_FRAME = 30;  // the offer runs on the first frame after this many
constexpr double PACK_NOTICE_SECONDS = 10.0;  // a damaged pack's notice on the status line

bool is_procedural(const ObjectId& id) { return id.kind == ObjectKind::Procedural || id.kind == ObjectKind::Luminous; }

void refresh_settings_values(Sim& sim, uint32_t width, uint32_t height) {
  ++sim.frame_counter;
  sim.viewport = {static_cast<double>(std::max(width, 1u)), static_cast<double>(std::max(height, 1u))};
  const Settings& s = sim.settings;
  sim.fov = s.fov * DEGREE;
  sim.star_brightness = s.star_brightness;
  sim.milky_way_brightness = s.galaxy_brightness * 0.003;
  sim.exposure_bias = s.exposure_bias;
  sim.show_orbits = s.orbits;
  sim.show_labels = s.labels;
}

void check_for_updates(Sim& sim) {
  if (!sim.settings.check_updates || sim.updater.installed) return;
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                       sim.updater.last_check);
  if (since >= UPDATE_CHECK_INTERVAL) start_update_check(sim.updater);
}

// The download that the offer started shows its failure where the offer was
// announced: the status line, for as long.
void watch_offered_download(Sim& sim) {
  if (!sim.data_offer_watching) return;
  const DownloadStatus status = download_status();
  if (const auto* failed = std::get_if<DownloadStatus::Failed>(&status.state)) {
    sim.status.show(failed->text, 8.0);
    sim.data_offer_watching = false;
  } else if (!std::holds_alternative<DownloadStatus::Downloading>(status.state)) {
    sim.data_offer_watching = false;
  }
}

void offer_data_download(Sim& sim) {
  watch_offered_download(sim);
  if (sim.data_offer_done || sim.frame_counter <= DATA_OFFER_FRAME) return;
  sim.data_offer_done = true;
  if (builtin_pack_complete()) return;
  if (!sim.settings.check_updates) return;
  // A build without an update host has nowhere to download from: nothing the
  // user asked for failed, so only the log says why nothing was offered.
  if (update_config()->feed_url.empty()) {
    log::info("orvessa::sim", "no data download offered: {}", NO_UPDATE_HOST);
    return;
  }
  // The text claims a running download, so it shows only when one started.
  if (start_data_download()) {
    sim.status.show("Downloading the real-universe data (stars, exoplanets, galaxies, planet maps) in the background...",
                    8.0);
    sim.data_offer_watching = true;
  }
}

}  // namespace

bool is_real_time(double time_rate) { return std::fabs(time_rate - 1.0) < 1e-9; }

bool clock_is_real_time(const Sim& sim) {
  return is_real_time(sim.time_rate) && std::fabs(sim.time - sim.wall_time) <= WALL_CLOCK_TOLERANCE_S;
}

double smoothed_fps(std::optional<double> previous, double frame_seconds) {
  const double seconds = std::max(frame_seconds, 0.0001);
  const double rate = 1.0 / seconds;
  if (!previous) return rate;
  // Each frame weighs by its length, so the figure counts the frames of the
  // last few tenths of a second at any rate: a per-frame weight would need
  // hundreds of half-second frames to come down from 60.
  return *previous + (rate - *previous) * -std::expm1(-seconds / FPS_TIME_CONSTANT);
}

void apply_universe_settings(Sim& sim) {
  const uint64_t seed = sim.settings.universe_seed;
  const double count = sim.settings.star_count;
  const bool seed_changed = seed != sim.last_seed;
  if (!seed_changed && !(std::fabs(count - sim.last_star_count) > 0.05 * sim.last_star_count)) return;
  sim.last_seed = seed;
  sim.last_star_count = count;
  set_universe_seed(seed);
  reset_star_set(sim);
  if (!seed_changed) return;
  // A generated star of the old universe no longer exists.
  if (sim.system && is_procedural(sim.system->host)) {
    sim.system.reset();
    sim.selection.reset();
    sim.follow_target.reset();
    sim.follow_anchor.reset();
    sim.autopilot.target.reset();
  }
  sim.status.show(fmt::format("Universe seed {} - regenerating stars and planets", seed));
}

void apply_update_messages(Sim& sim) {
  Updater& u = sim.updater;
  if (!u.messages.valid()) return;
  std::optional<UpdateMessage> last;
  for (;;) {
    Polled<UpdateMessage> polled = u.messages.try_recv();
    if (polled.status != Poll::Value) break;
    UpdateMessage& m = *polled.value;
    if (std::holds_alternative<UpdateMessage::UpToDate>(m.kind)) {
      u.busy = false;
      u.status = fmt::format("You have the latest version ({}).", ORV_VERSION);
    } else if (const auto* available = std::get_if<UpdateMessage::Available>(&m.kind)) {
      u.busy = false;
      u.status = fmt::format("Version {} is available.", available->info.version);
      u.available = available->info;
    } else if (const auto* progress = std::get_if<UpdateMessage::Progress>(&m.kind)) {
      u.status = fmt::format("Downloading... {:.0f}%", progress->fraction * 100.0f);
    } else if (std::holds_alternative<UpdateMessage::Installed>(m.kind)) {
      u.busy = false;
      u.installed = true;
      u.status = "Update installed - restarting...";
    } else if (const auto* failed = std::get_if<UpdateMessage::Failed>(&m.kind)) {
      u.busy = false;
      u.status = failed->text;
    }
    last = std::move(m);
  }
  if (!last) return;
  if (const auto* available = std::get_if<UpdateMessage::Available>(&last->kind)) {
    const std::string_view version = available->info.version;
    if (sim.settings.auto_install_updates) {
      start_update_download(u);
      sim.status.show(fmt::format("Installing update {}...", version));
    } else {
      sim.status.show(fmt::format("Update {} available - press Esc > Updates to install", version), 8.0);
    }
  } else if (std::holds_alternative<UpdateMessage::Installed>(last->kind)) {
    save_settings(sim);
    sim.restart_requested = true;
  }
}

void apply_catalogue_change(Sim& sim, const UiLayer& ui) {
  const uint32_t g = CATALOGUE_GENERATION.load();
  if (g == sim.last_generation) return;
  sim.last_generation = g;
  reset_star_set(sim);
  if (const std::shared_ptr<const DsoCatalogue> dso = dso_catalogue()) {
    sim.deep_sky_instances = galaxy_instances(*dso);
    sim.deep_sky_changed = true;
  }
  if (sim.system) {
    // The host may now have known planets, or lose them.
    if (const std::optional<StarRecord> host = lookup_star(sim, sim.system->host)) {
      StarSystem rebuilt = instantiate_system_at(*host, sim.time);
      if (rebuilt.bodies.size() != sim.system->bodies.size()) {
        // Body indices into the old list would name other bodies.
        if (is_body_target(sim.selection)) sim.selection.reset();
        if (is_body_target(sim.follow_target)) {
          sim.follow_target.reset();
          sim.follow_anchor.reset();
        }
      }
      sim.system = std::move(rebuilt);
    }
  }
  if (sim.search_text && ui.run_search) ui.run_search(sim);
}

namespace {

// A file of the pack that could not be used, or a manifest that cannot be
// read, is said on screen, not only in the log.
void tell_pack_news(Sim& sim) {
  const uint32_t n = PACK_NOTICE_GENERATION.load();
  if (n == sim.last_pack_notice) return;
  sim.last_pack_notice = n;
  if (const std::string notice = pack_notice(); !notice.empty()) sim.status.show(notice, PACK_NOTICE_SECONDS);
}

}  // namespace

void update_frame(Sim& sim, double dt, const FrameInput& input, uint32_t width, uint32_t height, float ui_scale,
                  const UiLayer& ui) {
  sim.ui_layer = ui;
  refresh_settings_values(sim, width, height);
  apply_universe_settings(sim);
  take_settings_saves(sim);
  if (autosave_due(sim.autosave_countdown, dt)) request_settings_save(sim);
  check_for_updates(sim);
  apply_update_messages(sim);
  apply_catalogue_change(sim, ui);
  tell_pack_news(sim);
  offer_data_download(sim);
  const FrameInput flight_input = gate_flight_input(sim, input);

  // The clamp on dt keeps a stalled frame from throwing the camera; the frame
  // rate, a date that runs in real time and a trip follow the clock itself.
  // Video frames are 1/30 s of the path each, however long they take to draw.
  const double wall = std::exchange(sim.frame_seconds, std::nullopt).value_or(dt);
  const double real_seconds = sim.playback.mode == PlaybackMode::SavingVideo ? dt : wall;
  sim.fps = smoothed_fps(sim.fps_measured ? std::optional<double>(sim.fps) : std::nullopt, wall);
  sim.fps_measured = true;
  sim.status.tick(dt);
  if (!sim.paused) sim.time += is_real_time(sim.time_rate) ? real_seconds : sim.time_rate * dt;
  sim.wall_time = platform::j2000_time_now();

  receive_star_batches(sim);
  request_stars(sim);
  update_nearest_star(sim);
  leave_or_enter_system(sim);
  update_body_positions(sim);

  apply_flight_input(sim, flight_input, dt);
  fly_autopilot(sim, real_seconds);
  tour_step(sim, dt);
  flight_path_step(sim, dt);
  if (sim.frame_counter % 30 == 0) check_leaving_galaxy(sim);

  assemble_scene(sim, dt);

  sim.ui_draw.scale = static_cast<float>(ui_scale * sim.settings.hud_scale);
  if (ui.draw_ui) {
    const std::vector<UiAction> actions = ui.draw_ui(sim);
    apply_ui_actions(sim, actions);
  }
}

}  // namespace orvessa
