#include "ui/ui_pass.h"

#include "science/science_export.h"
#include "science/workspace_open.h"
#include "science/workbench_refresh.h"
#include "ui/bottom_bar.h"
#include "ui/draw_list.h"
#include "ui/esc_menu.h"
#include "ui/hud_overlay.h"
#include "ui/scene_labels.h"
#include "ui/search.h"
#include "ui/search_window.h"
#include "ui/workbench_window.h"
#include "ui/workspace_window.h"

namespace orvessa {

std::vector<UiAction> draw_ui(Sim& sim) {
  UiDrawList& list = sim.ui_draw;
  list.instances.clear();  // keeps its storage
  list.opacity = 1.0f;
  // Exported video frames show the scene alone.
  if (sim.playback.mode == PlaybackMode::SavingVideo) return {};

  const float s_raw = list.scale;
  const auto W = static_cast<float>(sim.viewport[0]), H = static_cast<float>(sim.viewport[1]);
  draw_scene_labels(sim, sim.star_label_candidates, list, W, H, s_raw);
  if (sim.hud_shown) {
    list.opacity = static_cast<float>(sim.settings.hud_opacity);
    draw_hud_overlay(sim, list, W, H, s_raw);
    list.opacity = 1.0f;
  }

  const UiInput input = sim.ui_input;
  const float s = widget_scale(s_raw, W, H);
  UiContext ctx{list, input, std::nullopt, s};
  list.scale = s;
  // Each condition is read when its layer comes, so a button that opens a
  // window hides the layers it covers and shows the window in the same pass.
  if (!sim.menu_open && !sim.workbench_open && !sim.workspace_open) draw_bottom_bar_right(sim, ctx, W, H);
  if (!sim.menu_open && !sim.workbench_open && !sim.workspace_open && !sim.search_text)
    draw_bottom_bar_left(sim, ctx, W, H);
  if (sim.search_text) draw_search_window(sim, ctx, W, H);
  if (sim.workbench_open) {
    poll_science_export(sim.workbench);
    draw_workbench_window(sim, ctx, W, H);
  }
  if (sim.workspace_open) {
    if (update_spectroscopy_workspace(sim.spectroscopy, ctx, W, H, sim.clipboard)) sim.workspace_open = false;
    ctx.click_consumed = true;  // the workspace is modal
  }
  std::vector<UiAction> actions;
  if (sim.menu_open) {
    actions = draw_esc_menu(sim, ctx, W, H);
    ctx.click_consumed = true;  // the menu is modal
  } else {
    sim.menu_state.held_scale = 0.0f;  // a press that began with the menu closed is not the menu's
  }
  sim.pointer_over_ui = ctx.pointer_over_ui || ctx.click_consumed;
  list.scale = s_raw;
  run_workbench_requests(sim);
  return actions;
}

UiLayer ui_layer() {
  return UiLayer{draw_ui, run_search, open_spectroscopy_workspace, refresh_science_snapshot};
}

}  // namespace orvessa
