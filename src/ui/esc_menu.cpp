/*
 * Gathers what the Esc menu shows from the simulation, the settings path, the download state and
 * the updater into one view, then hands it to the settings menu along with the tab, menu state and
 * settings kept in the simulation.
 */
#include "ui/esc_menu.h"

#include <variant>

#include "data/catalogue_state.h"
#include "data/download_status.h"
#include "settings/settings_store.h"
#include "sim/tour_table.h"
#include "update/release_feed.h"

namespace orvessa {

MenuView menu_view(const Sim& sim) {
  MenuView view;
  view.bookmark_names.reserve(sim.bookmarks.size());
  for (const Bookmark& b : sim.bookmarks) view.bookmark_names.push_back(b.name);
  view.settings_path = settings_path().string();
  view.data_status = data_status_line();
  // The bounds check keeps a stale index from reading past TOURS; the name then stays as MenuView
  // initialises it.
  if (sim.tour.phase != TourPhase::None && sim.tour.index < TOURS.size())
    view.tour_name = std::string(TOURS[sim.tour.index].name);
  view.version = ORV_VERSION;
  view.gpu_name = sim.gpu_name;
  view.update_status = sim.updater.status;
  view.update_channel = update_channel();
  view.updates_in_build = !release_feed_url().empty();
  view.update_available = sim.updater.available.has_value();
  const bool downloading = std::holds_alternative<DownloadStatus::Downloading>(download_status().state);
  // Offered only while the pack is incomplete and no download is running.
  view.offer_data_download = !builtin_pack_complete() && !downloading;
  return view;
}

std::vector<UiAction> draw_esc_menu(Sim& sim, UiContext& ctx, float W, float H) {
  return draw_settings_menu(ctx, sim.menu_tab, sim.menu_state, sim.settings, menu_view(sim), W, H);
}

}  // namespace orvessa
