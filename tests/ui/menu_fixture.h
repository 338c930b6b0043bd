#pragma once
// The Esc menu alone, one frame at a time, in a W x H window at UI scale 1
// unless a test says otherwise, with the geometry the layout rules give for
// 1600 x 900 at scale 1 worked out by hand:
//   window (370, 130, 860, 640); form (548, 188, 652, 526); tab i at
//   (382, 186 + 40 i, 150, 34); row i of a form at 188 + 34 i - offset,
//   32 high; a slider's track from 862.24, 247.76 long (0.38 x 652, ending
//   90 before the row's right edge at 1200).
#include <optional>
#include <vector>

#include "settings/settings.h"
#include "ui/settings_menu.h"
#include "ui/ui_readback.h"

namespace orvessa::test {

inline constexpr float FORM_X = 548, FORM_Y = 188, FORM_W = 652, FORM_H = 526;
inline constexpr float TRACK_X = 862.24f, TRACK_W = 247.76f;

struct MenuRun {
  UiDrawList list;
  UiInput input;
  Settings settings;
  MenuView view;
  MenuState state;
  uint64_t tab = 0;
  float W = 1600, H = 900;
  float context_scale = 1.0f;
  // What the last frame left in its context.
  bool click_consumed = false, pointer_over_ui = false;
  float scale_after = 0.0f;

  MenuRun() { view.version = "0.8.0"; }

  // One frame with this pointer (by default far outside the window, nothing pressed).
  std::vector<UiAction> frame(UiInput in = {-50, -50, 0, false, false}) {
    input = in;
    list.instances.clear();
    list.scale = context_scale;
    UiContext ctx{list, input, std::nullopt, context_scale};
    std::vector<UiAction> actions = draw_settings_menu(ctx, tab, state, settings, view, W, H);
    click_consumed = ctx.click_consumed;
    pointer_over_ui = ctx.pointer_over_ui;
    scale_after = ctx.scale;
    return actions;
  }
  std::vector<UiAction> click(float x, float y) { return frame({x, y, 0, true, true}); }
  Shown shown() const { return read_back(list); }

  // The top of row i of the open form at this frame's offset.
  float row_top(int i) const { return FORM_Y + 34.0f * static_cast<float>(i) - state.scroll[tab]; }
};

// The fill of the button or row whose panel starts at (x, y), if one was drawn.
inline std::optional<ShownRect> rect_at(const Shown& s, float x, float y) {
  for (const ShownRect& r : s.rects)
    if (near(r.r.x, x) && near(r.r.y, y)) return r;
  return std::nullopt;
}

inline std::vector<uint32_t> codes(const std::vector<UiAction>& actions) {
  std::vector<uint32_t> out;
  for (const UiAction& a : actions) out.push_back(a.code);
  return out;
}

}  // namespace orvessa::test
