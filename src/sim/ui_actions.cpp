#include "sim/ui_actions.h"

#include <fmt/format.h>

#include "base/splitmix.h"
#include "data/data_download.h"
#include "settings/settings_store.h"
#include "sim/bookmarks.h"
#include "sim/tours.h"

namespace orvessa {

namespace {

constexpr uint64_t SEED_RANGE = 1000000000;

void go_to_bookmark(Sim& sim, uint64_t index) {
  if (index >= sim.bookmarks.size()) return;
  const Bookmark& bookmark = sim.bookmarks[index];
  const BookmarkPlace place = bookmark_place(bookmark);
  sim.autopilot.target.reset();
  sim.home_pending = false;
  sim.follow_target.reset();
  sim.follow_anchor.reset();
  sim.camera = place.position;
  sim.orientation = place.orientation;
  sim.time = place.time;
  sim.velocity = {};
  // The sky and the system are those of the old place: both are found again
  // from the new one.
  sim.nearest_star.reset();
  sim.sky_restart = true;
  sim.system.reset();
  sim.status.show(fmt::format("Jumped to {}", bookmark.name));
}

void delete_bookmark(Sim& sim, uint64_t index) {
  if (index >= sim.bookmarks.size()) return;
  sim.bookmarks.erase(sim.bookmarks.begin() + static_cast<std::ptrdiff_t>(index));
  request_settings_save(sim);  // a failure puts its own message on the status line
}

void new_universe_seed(Sim& sim) {
  const uint64_t seed = splitmix_next(sim.random_state) % SEED_RANGE;
  sim.settings.universe_seed = seed == 0 ? 1 : seed;  // 0 is the reference Milky Way, not a random one
  sim.autosave_countdown = AUTOSAVE_DELAY_S;
}

void apply(Sim& sim, const UiAction& action) {
  switch (action.code) {
    case UiAction::CloseMenu: sim.menu_open = false; break;
    case UiAction::SettingChanged: sim.autosave_countdown = AUTOSAVE_DELAY_S; break;
    case UiAction::ResetSettings: apply_reset_to_defaults(sim); break;
    case UiAction::CheckForUpdates: start_update_check(sim.updater); break;
    case UiAction::InstallUpdate: start_update_download(sim.updater); break;
    case UiAction::AddBookmark: add_bookmark(sim); break;
    case UiAction::GoToBookmark:
      go_to_bookmark(sim, action.arg);
      sim.menu_open = false;
      break;
    case UiAction::DeleteBookmark: delete_bookmark(sim, action.arg); break;
    case UiAction::TakeScreenshot:
      sim.menu_open = false;
      sim.screenshot_requested = true;
      break;
    case UiAction::NewUniverseSeed: new_universe_seed(sim); break;
    case UiAction::SaveAndQuit:
      // The end of the run waits for it, with the window gone.
      request_settings_save(sim);
      sim.quit_requested = true;
      break;
    case UiAction::DownloadData: (void)start_data_download(); break;
    case UiAction::StartTour:
      if (action.arg < TOURS.size()) {
        sim.menu_open = false;
        start_tour(sim, action.arg);
      }
      break;
    case UiAction::StopTour: stop_tour(sim); break;
    default: break;  // not an action of this version
  }
}

}  // namespace

void apply_ui_actions(Sim& sim, std::span<const UiAction> actions) {
  for (const UiAction& action : actions) apply(sim, action);
}

}  // namespace orvessa
