/*
 * Lays out the bottom row in two groups and turns clicks into commands or menu state within the
 * same call. The right group is placed from the right edge; the left one grows from a running x,
 * and its last buttons stop short of the right group's space.
 */
#include "ui/bottom_bar.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "sim/commands.h"
#include "sim/ui_records.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

constexpr float BUTTON_HEIGHT = 28.0f;
constexpr float GAP = 6.0f;

// Goes through the keyboard's command handler, so a button and its key share one path.
void run(Sim& sim, Command command) { handle_command_key(sim, command, false, {0.0, 0.0}); }

}  // namespace

float bottom_bar_top(float H, float s) { return H - 42 * s; }

void draw_bottom_bar_right(Sim& sim, UiContext& ctx, float W, float H) {
  const float s = ctx.scale;
  const float y = H - 40 * s, h = BUTTON_HEIGHT * s;
  if (button(ctx, W - 108 * s, y, 96 * s, h, "Menu  (Esc)", false)) sim.menu_open = true;
  if (sim.updater.available && button(ctx, W - 273.6f * s, y, 153.6f * s, h, "Update available", true)) {
    sim.menu_open = true;
    sim.menu_tab = UPDATES_TAB;
  }
}

void draw_bottom_bar_left(Sim& sim, UiContext& ctx, float W, float H) {
  const float s = ctx.scale;
  const float y = bottom_bar_top(H, s), h = BUTTON_HEIGHT * s;
  float x = 12 * s;
  // Moves x on whether or not the button was hit, so the order of calls is the layout.
  auto next = [&](std::string_view caption, float width, bool active) {
    const bool hit = button(ctx, x, y, width, h, caption, active);
    x += width + GAP * s;
    return hit;
  };
  if (next("Search bodies  Ctrl+F", std::min(0.28f * W, 230 * s), false)) run(sim, Command::Search);
  if (next("Atmosphere  F4", 140 * s, false)) run(sim, Command::Atmosphere);
  if (next("Science  F6", 110 * s, false)) run(sim, Command::Science);
  if (next("Tours", 80 * s, sim.tour.phase != TourPhase::None)) {
    sim.menu_open = true;
    sim.menu_tab = TOURS_TAB;
  }
  // These leave room for the right group; one that does not fit leaves its
  // place to the next.
  const float limit = W - (sim.updater.available ? 280 : 120) * s;
  struct Optional {
    std::string_view caption;
    float width;
    Command command;
  };
  for (const Optional& b : std::array<Optional, 3>{{{"<", 32, Command::PreviousBody},
                                                     {">", 32, Command::NextBody},
                                                     {"Go to", 58, Command::GoTo}}}) {
    // At scale 1, W 1000 and an update waiting, the limit is 720 and x is 596: the arrows end at
    // 628 and 666, but "Go to" would end at 730 and is left out.
    if (!(x + b.width * s < limit)) continue;
    if (next(b.caption, b.width * s, false)) run(sim, b.command);
  }
}

}  // namespace orvessa
