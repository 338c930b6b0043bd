// Sections: the form area (scrolling, clipping, trimming); the window.
#include "ui/settings_menu.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/menu_forms.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

constexpr Rgba DIMMING = {0.0f, 0.0f, 0.0f, 0.45f};
constexpr Rgba TITLE_FILL = {0.05f, 0.07f, 0.11f, 1.0f};
constexpr float WHEEL_ROWS = 2.0f;   // form rows scrolled per wheel notch
constexpr float PAGE = 0.8f;         // of the form's height, per "Up" or "Down"
constexpr float SIDE_BUTTON_WIDTH = 150.0f;
constexpr std::array<std::string_view, MENU_TAB_COUNT> TAB_CAPTIONS = {
    "Graphics", "Display", "Controls", "Simulation", "Tours & Bookmarks", "Updates"};

// [0, hi] with hi at least 0; written so that a NaN offset becomes 0.
float clamp_scroll(float offset, float hi) {
  hi = std::max(hi, 0.0f);
  return offset > hi ? hi : offset > 0.0f ? offset : 0.0f;
}

bool inside(const UiRect& r, float x, float y) { return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h; }

// ---- The form area -----------------------------------------------------------------

// What the rows appended from `first` on, cut to the area: a rectangle keeps
// the part inside, a glyph stays only when it lies wholly inside.
void trim_to(std::vector<render::GIn>& instances, size_t first, const UiRect& area) {
  const float ax2 = area.x + area.w, ay2 = area.y + area.h;
  size_t kept = first;
  for (size_t i = first; i < instances.size(); ++i) {
    render::GIn g = instances[i];
    const float x = g.rect[0], y = g.rect[1], x2 = x + g.rect[2], y2 = y + g.rect[3];
    const float cx = std::max(x, area.x), cy = std::max(y, area.y);
    const float cw = std::min(x2, ax2) - cx, ch = std::min(y2, ay2) - cy;
    if (!(cw > 0.0f && ch > 0.0f)) continue;
    if (g.glyph[0] < 0.0f) {
      g.rect = {cx, cy, cw, ch};
    } else if (!(x >= area.x && y >= area.y && x2 <= ax2 && y2 <= ay2)) {
      continue;
    }
    instances[kept++] = g;
  }
  instances.resize(kept);
}

struct Window {
  float x0, y0, pw, ph;
};

// The open tab's form, its scrolling and its scroll bar with "Up", "Down" and
// the hint below it.
void draw_form_area(UiContext& ctx, uint64_t tab, MenuState& state, Settings& settings, const MenuView& view,
                    std::vector<UiAction>& actions, const Window& win) {
  const float s = ctx.scale;
  const UiRect area{win.x0 + 178 * s, win.y0 + 58 * s, win.pw - 208 * s, std::max(win.ph - 114 * s, 32 * s)};
  float& offset = state.scroll[tab];
  float& height = state.content_height[tab];
  offset = clamp_scroll(offset, height - area.h);

  // The rows see the pointer only inside the form, and the wheel scrolls the
  // form, never a slider under it.
  const std::optional<UiRect> clip = ctx.clip;
  const bool wheel_consumed = ctx.wheel_consumed;
  ctx.clip = area;
  ctx.wheel_consumed = true;
  const size_t first = ctx.list.instances.size();
  MenuForm form{ctx, settings, view, actions, area.x, area.y - offset, area.w};
  const float end = draw_menu_form(form, tab);
  height = std::max(end + MENU_ROW_HEIGHT * s - form.top, 0.0f);
  ctx.clip = clip;
  ctx.wheel_consumed = wheel_consumed;
  trim_to(ctx.list.instances, first, area);

  // The wheel counts over the form and the scroll bar beside it. What it and
  // the buttons change shows from the next frame on.
  const UiInput& in = ctx.input;
  if (in.wheel != 0.0f && inside({area.x, area.y, area.w + 12 * s, area.h}, in.x, in.y) &&
      (!ctx.clip || inside(*ctx.clip, in.x, in.y))) {
    offset -= WHEEL_ROWS * MENU_ROW_PITCH * s * in.wheel;
    ctx.click_consumed = true;
  }
  const float max_scroll = std::max(height - area.h, 0.0f);
  offset = clamp_scroll(offset, max_scroll);
  if (!(max_scroll > 0.0f)) return;

  const float bar_x = area.x + area.w + 6 * s;
  push_rect(ctx.list, {bar_x, area.y, 4 * s, area.h}, BORDER_COLOUR);
  const float thumb = std::min(area.h, std::max(area.h * area.h / height, 22 * s));
  push_rect(ctx.list, {bar_x, area.y + (area.h - thumb) * offset / max_scroll, 4 * s, thumb},
            with_alpha(ACTIVE_FILL, 1.0f));
  const float y = win.y0 + win.ph - 44 * s, h = 32 * s;
  if (button(ctx, area.x, y, 70 * s, h, "Up", false)) offset = std::max(offset - PAGE * area.h, 0.0f);
  if (button(ctx, area.x + 78 * s, y, 70 * s, h, "Down", false)) offset = std::min(offset + PAGE * area.h, max_scroll);
  draw_text(ctx.list, area.x + 160 * s, band_top(y, h, 11.0f, s), 11.0f, DIM_TEXT_COLOUR, "Wheel scrolls form");
}

}  // namespace

// ---- The window ----------------------------------------------------------------------

std::vector<UiAction> draw_settings_menu(UiContext& ctx, uint64_t& menu_tab, MenuState& state, Settings& settings,
                                         const MenuView& view, float W, float H) {
  UiDrawList& list = ctx.list;
  const UiInput& in = ctx.input;
  const float context_scale = ctx.scale, list_scale = list.scale;
  // A held pointer drags whichever slider lies under it, and dragging "HUD
  // scale" changes the menu's scale: so while the button stays down the menu
  // keeps the scale it had when the button went down, and the rows stay put
  // under the pointer. The new scale shows once the button is up.
  float s = widget_scale(ctx.scale, W, H);
  if (in.held && !in.pressed && state.held_scale > 0.0f) s = state.held_scale;
  state.held_scale = in.held ? s : 0.0f;
  ctx.scale = s;
  list.scale = s;
  std::vector<UiAction> actions;

  const float pw = std::min(W - 40 * s, 860 * s), ph = std::min(H - 40 * s, 640 * s);
  const Window win{(W - pw) / 2, (H - ph) / 2, pw, ph};
  const float x0 = win.x0, y0 = win.y0;
  menu_tab = std::min<uint64_t>(menu_tab, MENU_TAB_COUNT - 1);

  push_rect(list, {0, 0, W, H}, DIMMING);
  panel(ctx, x0, y0, pw, ph, WINDOW_FILL);
  // Nothing behind the menu reacts to the pointer over it.
  if (pointer_in(ctx, {x0, y0, pw, ph}) && (in.pressed || in.held || in.wheel != 0.0f)) ctx.click_consumed = true;
  push_rect(list, {x0, y0, pw, 44 * s}, TITLE_FILL);
  draw_text(list, x0 + 18 * s, y0 + 12 * s, 18.0f, ACCENT_COLOUR, "ORVESSA");
  draw_text(list, x0 + 18 * s + 20 * glyph_advance(list, 18.0f), y0 + 15 * s, 13.0f, DIM_TEXT_COLOUR,
            "v" + view.version);
  if (button(ctx, x0 + pw - 40 * s, y0 + 8 * s, 28 * s, 28 * s, "X", false)) actions.push_back({UiAction::CloseMenu});

  const float step = std::min(40 * s, (ph - 200 * s) / 7);
  for (uint64_t i = 0; i < MENU_TAB_COUNT; ++i) {
    const std::string_view caption = i == UPDATES_TAB && view.update_available ? "Updates  *" : TAB_CAPTIONS[i];
    // The new tab counts at once: the tabs after it and the form show it in this frame.
    if (button(ctx, x0 + 12 * s, y0 + 56 * s + static_cast<float>(i) * step, SIDE_BUTTON_WIDTH * s, step - 6 * s,
               caption, i == menu_tab))
      menu_tab = i;
  }
  const float side_x = x0 + 12 * s, side_w = SIDE_BUTTON_WIDTH * s, side_h = 34 * s;
  if (button(ctx, side_x, y0 + ph - 132 * s, side_w, side_h, "Screenshot (F12)", false))
    actions.push_back({UiAction::TakeScreenshot});
  if (button(ctx, side_x, y0 + ph - 92 * s, side_w, side_h, "Resume (Esc)", false))
    actions.push_back({UiAction::CloseMenu});
  if (button(ctx, side_x, y0 + ph - 52 * s, side_w, side_h, "Quit", false)) actions.push_back({UiAction::SaveAndQuit});

  const Settings before = settings;
  draw_form_area(ctx, menu_tab, state, settings, view, actions, win);
  if (button(ctx, x0 + pw - 170 * s, y0 + ph - 44 * s, 150 * s, 32 * s, "Reset to defaults", false))
    actions.push_back({UiAction::ResetSettings});
  // A value that was out of range when the menu opened comes into range
  // here, and counts as a change.
  clamp_settings(settings);
  if (!(settings == before)) actions.push_back({UiAction::SettingChanged});

  ctx.scale = context_scale;
  list.scale = list_scale;
  return actions;
}

}  // namespace orvessa
