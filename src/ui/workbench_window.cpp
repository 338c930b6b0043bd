/*
 * Draws the modal workbench in one pass and afterwards carries out what its buttons asked for.
 * Drawing works on `sim.workbench`, and the open tab fills the space between the tab strip and the
 * footer. Actions that would replace data still being drawn, or close the window, are put in the
 * workbench's request queue. run_workbench_requests must therefore run after the drawing, or those
 * buttons have no effect. A lookup leaves its hits and its status line in the same record, where
 * the next pass finds them.
 */
#include "ui/workbench_window.h"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "science/workbench_refresh.h"
#include "sim/autopilot.h"
#include "sim/search_query.h"
#include "ui/calculator_panel.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"
#include "ui/workbench_tabs.h"

namespace orvessa {

namespace {

// The catalogue lookup keeps more hits than the search window shows: the tab scrolls.
constexpr size_t LOOKUP_LIMIT = 200;
constexpr Rgba BACKDROP = {0.0f, 0.0f, 0.0f, 0.58f};
// Below the HUD's status block the window keeps at least this much height
// (units), enough for every tab; a lower viewport covers the block instead.
constexpr float MIN_HEIGHT_BELOW_HUD = 560.0f;
constexpr std::string_view FOOTER_HINT =
    "F6 / Esc closes | Click a field to replace its value; Enter calculates | Wheel scrolls lists | Ctrl+V pastes";

std::string snapshot_line(const ScienceSnapshot& snapshot) {
  if (snapshot.title.empty()) return "No object selected | Tools and reference data are available anywhere.";
  return fmt::format("Snapshot: {} | {} | {}", snapshot.title, snapshot.classification, snapshot.epoch);
}

void draw_tab_strip(ScienceWorkbench& wb, UiContext& ctx, float x, float y, float w) {
  const float t = ctx.scale;
  // Six tabs share the width less 20 units at each side and five gaps of 6. A window 1180 wide at
  // scale 1 gives tabs of 185, one every 191.
  const float tw = (w - 40 * t - 30 * t) / 6;
  for (size_t i = 0; i < WORKBENCH_TAB_CAPTIONS.size(); ++i) {
    const bool open = static_cast<size_t>(wb.tab) == i;
    if (button(ctx, x + 20 * t + static_cast<float>(i) * (tw + 6 * t), y + 72 * t, tw, 30 * t,
               WORKBENCH_TAB_CAPTIONS[i], open)) {
      wb.tab = static_cast<WorkbenchTab>(i);
      wb.active_field.reset();  // the keyboard leaves every text field
    }
  }
}

void draw_tab_content(Sim& sim, UiContext& ctx, const UiRect& content) {
  ScienceWorkbench& wb = sim.workbench;
  switch (wb.tab) {
    case WorkbenchTab::Object: draw_object_tab(wb, ctx, content); return;
    case WorkbenchTab::Calculators:
    case WorkbenchTab::Cosmology: draw_calculator_panel(wb, ctx, content); return;
    case WorkbenchTab::Catalogue: draw_catalogue_tab(wb, ctx, content); return;
    case WorkbenchTab::Reference: draw_reference_tab(wb, ctx, content); return;
    default: draw_export_tab(wb, ctx, content, sim.clipboard.client()); return;
  }
}

void run_lookup(Sim& sim, const std::string& query) {
  ScienceWorkbench& wb = sim.workbench;
  // Null stands for no loaded system.
  const StarSystem* system = sim.system ? &*sim.system : nullptr;
  const std::span<const StarRecord> stars = *sim.resolved_stars;
  wb.lookup_results = search_objects(query, system, stars, LOOKUP_LIMIT);
  // The old position belonged to the previous results; the new list starts at its first hit.
  wb.catalogue_scroll = 0;
  wb.status = fmt::format("{} catalogue matches. Select Fly to navigate.", wb.lookup_results.size());
  wb.status_is_error = false;
}

}  // namespace

float workbench_scale(float s, float W, float H) {
  // The smallest of the three wins: s = 1.5 in a viewport of 1280 x 720 gives min(1.5, 1.42,
  // 1.16), about 1.16.
  return std::fmax(0.1f, std::fmin(std::fmin(s, W / 900.0f), H / 620.0f));
}

void draw_workbench_window(Sim& sim, UiContext& ctx, float W, float H, std::optional<UiRect> status_block) {
  ScienceWorkbench& wb = sim.workbench;
  // Moves the waiting text into the queue and clears it, so each lookup runs once.
  if (wb.pending_lookup) {
    wb.requests.push_back({WorkbenchRequest::RunLookup, {}, std::move(*wb.pending_lookup)});
    wb.pending_lookup.reset();
  }

  const float s = ctx.scale;
  const float t = workbench_scale(s, W, H);
  ctx.scale = t;
  ctx.list.scale = t;

  push_rect(ctx.list, {0, 0, W, H}, BACKDROP);
  const float w = std::fmin(W - 24 * t, 1180 * t);
  float h = std::fmin(H - 24 * t, 820 * t);
  const float x = (W - w) / 2;
  float y = (H - h) / 2;
  // Comparing the window's left and top edges with the block's right and bottom edges is enough
  // for a block in the upper left corner.
  if (status_block && x < status_block->x + status_block->w && y < status_block->y + status_block->h) {
    const float below = status_block->y + status_block->h + 6 * t;
    const float room = H - 12 * t - below;
    // At scale 1 in a viewport 900 high, a block ending at 150 gives below = 156 and room = 732.
    // That exceeds 560, so the window moves to 156 and shrinks from 820 to 732.
    if (room >= std::fmin(h, MIN_HEIGHT_BELOW_HUD * t)) {
      y = below;
      h = std::fmin(h, room);
    }
  }
  panel(ctx, x, y, w, h, WORKBENCH_FILL);

  draw_label_clipped(ctx.list, t, {x + 18 * t, y + 12 * t, w - 125 * t, 25 * t}, 20, ACCENT_COLOUR,
                     "SCIENCE WORKBENCH");
  if (button(ctx, x + w - 96 * t, y + 10 * t, 78 * t, 29 * t, "Close", false))
    wb.requests.push_back({WorkbenchRequest::Close, {}, {}});
  draw_label_clipped(ctx.list, t, {x + 20 * t, y + 43 * t, w - 40 * t, 20 * t}, 12, DIM_TEXT_COLOUR,
                     snapshot_line(wb.snapshot));
  draw_tab_strip(wb, ctx, x, y, w);
  draw_tab_content(sim, ctx, {x + 20 * t, y + 117 * t, w - 40 * t, h - 184 * t});

  push_rect(ctx.list, {x + 20 * t, y + h - 56 * t, w - 40 * t, t}, BORDER_COLOUR);
  draw_wrapped_text(ctx.list, t, {x + 20 * t, y + h - 46 * t, w - 40 * t, 36 * t}, 12,
                    wb.status_is_error ? WORKBENCH_ERROR_COLOUR : DIM_TEXT_COLOUR,
                    wb.status.empty() ? FOOTER_HINT : std::string_view(wb.status), 0);

  // Modal: the scene never sees the pointer while the workbench is open.
  ctx.click_consumed = true;
  // Whatever is drawn after the window with this context relies on the outer scale, so no path may
  // return before this.
  ctx.scale = s;
  ctx.list.scale = s;
}

void run_workbench_requests(Sim& sim) {
  // The queue is emptied before the loop, so a request added while one is carried out waits for
  // the next call and cannot disturb the iteration.
  const std::vector<WorkbenchRequest> requests = std::exchange(sim.workbench.requests, {});
  for (const WorkbenchRequest& request : requests) {
    switch (request.kind) {
      case WorkbenchRequest::Close: sim.workbench_open = false; break;
      case WorkbenchRequest::RefreshSnapshot: refresh_science_snapshot(sim); break;
      case WorkbenchRequest::FlyTo:
        sim.workbench_open = false;
        go_to_target(sim, request.target);
        break;
      case WorkbenchRequest::RunLookup: run_lookup(sim, request.query); break;
    }
  }
}

}  // namespace orvessa
