#include "ui/ui_pass.h"

#include <algorithm>
#include <cstddef>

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

namespace {

// The layers that take the pointer, from the bottom up.
enum class Layer { BottomBar, Search, Workbench, Workspace, Menu };

// The layer that takes this pass's press, hold and wheel: the topmost of
// those open when the pass begins that lies under the pointer. The modal
// panels lie under it wherever it is. A layer drawn over another must not let
// a click through, and one opened by the click must not take it again.
Layer pointer_owner(const Sim& sim, const UiContext& ctx, float W, float H) {
  if (sim.menu_open) return Layer::Menu;
  if (sim.workspace_open) return Layer::Workspace;
  if (sim.workbench_open) return Layer::Workbench;
  if (sim.search_text && pointer_in(ctx, search_window_rect(sim, ctx.scale, W, H))) return Layer::Search;
  return Layer::BottomBar;
}

}  // namespace

std::vector<UiAction> draw_ui(Sim& sim) {
  UiDrawList& list = sim.ui_draw;
  list.instances.clear();  // keeps its storage
  list.opacity = 1.0f;
  // Exported video frames show the scene alone.
  if (sim.playback.mode == PlaybackMode::SavingVideo) return {};

  const float s_raw = list.scale;
  const auto W = static_cast<float>(sim.viewport[0]), H = static_cast<float>(sim.viewport[1]);
  // The HUD and the windows are written first so that the scene's names can
  // keep off their panels and lines; the names are then moved in front of
  // them, under them in painting.
  std::vector<UiRect> covered;
  std::optional<UiRect> status_block;
  if (sim.hud_shown) {
    list.opacity = static_cast<float>(sim.settings.hud_opacity);
    covered = draw_hud_overlay(sim, list, W, H, s_raw);
    list.opacity = 1.0f;
    status_block = status_block_rect(sim, list, s_raw);
  }

  const UiInput input = sim.ui_input;
  // Layers that did not take this pass's press see the pointer but no press,
  // hold or wheel.
  const UiInput quiet{input.x, input.y, 0.0f, false, false};
  const float s = widget_scale(s_raw, W, H);
  UiContext live{list, input, std::nullopt, s};
  UiContext still{list, quiet, std::nullopt, s};
  live.panels = still.panels = &covered;
  list.scale = s;
  const Layer owner = pointer_owner(sim, live, W, H);
  auto ctx = [&](Layer layer) -> UiContext& { return layer == owner ? live : still; };
  // Each condition is read when its layer comes, so a button that opens a
  // window hides the layers it covers and shows the window in the same pass;
  // the click that opened it is not also a click inside it.
  if (!sim.menu_open && !sim.workbench_open && !sim.workspace_open)
    draw_bottom_bar_right(sim, ctx(Layer::BottomBar), W, H);
  if (!sim.menu_open && !sim.workbench_open && !sim.workspace_open && !sim.search_text)
    draw_bottom_bar_left(sim, ctx(Layer::BottomBar), W, H);
  if (sim.search_text) draw_search_window(sim, ctx(Layer::Search), W, H);
  if (sim.workbench_open) {
    poll_science_export(sim.workbench);
    draw_workbench_window(sim, ctx(Layer::Workbench), W, H, status_block);
  }
  bool modal = false;
  if (sim.workspace_open) {
    if (update_spectroscopy_workspace(sim.spectroscopy, ctx(Layer::Workspace), W, H, sim.clipboard))
      sim.workspace_open = false;
    modal = true;
  }
  std::vector<UiAction> actions;
  if (sim.menu_open) {
    actions = draw_esc_menu(sim, ctx(Layer::Menu), W, H);
    modal = true;
  } else {
    sim.menu_state.held_scale = 0.0f;  // a press that began with the menu closed is not the menu's
  }
  sim.pointer_over_ui = modal || live.pointer_over_ui || live.click_consumed || still.pointer_over_ui ||
                        still.click_consumed;
  list.scale = s_raw;

  const size_t ui_end = list.instances.size();
  draw_scene_labels(sim, sim.star_label_candidates, list, W, H, s_raw, covered);
  std::rotate(list.instances.begin(), list.instances.begin() + static_cast<std::ptrdiff_t>(ui_end),
              list.instances.end());
  run_workbench_requests(sim);
  return actions;
}

UiLayer ui_layer() {
  return UiLayer{draw_ui, run_search, open_spectroscopy_workspace, refresh_science_snapshot};
}

}  // namespace orvessa
