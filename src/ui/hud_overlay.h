#pragma once
// The HUD over the flight view: the status block (top left), the selected
// object's block (top right), the autopilot banner, the status message and
// the announcements above the banner, the notice while no stars are loaded,
// the data download's progress, the hint bar and the F1 help panel. It only
// draws; it takes no pointer input.
#include <array>
#include <string>
#include <vector>

#include "sim/sim.h"
#include "sim/text_line.h"
#include "ui/draw_list.h"

namespace orvessa {

// The help panel's rows; row 0 is its heading.
extern const std::array<TextLine, 23> CONTROLS_HELP_ROWS;

// "PAUSED"; "real time" within 1e-9 of rate 1 while the date shown is the
// wall clock's (`wall_clock`, clock_is_real_time); else "x" and the rate in
// its shortest decimal form without an exponent ("x1", "x1000", "x0.5",
// "x-60"), so a date from a bookmark never claims to be the real time.
std::string rate_text(bool paused, double time_rate, bool wall_clock);

// The camera speed (m/s) in m/s, km/s, c, ly/s or kly/s, or in mph below
// 0.01 c with imperial units.
std::string speed_text(double speed, bool imperial);

// The lines of the status block: six, seven with the frame rate shown.
std::vector<TextLine> status_lines(const Sim& sim);

// Draws the overlay into `list`, whose scale is s and whose opacity the
// caller has set to the HUD opacity. W, H: the viewport in pixels. Each part
// keeps its own place where it fits; where two would lie one over the other,
// the less important one moves below or above it or folds to fewer lines,
// and every text is cut or wrapped to the window's width. Returns
// what it covers: its panels and each line of text drawn on its own (the
// banner, the status message or a tour's caption and the announcements on
// their panels, the notices, the hint bar), which the scene's names keep
// clear of.
std::vector<UiRect> draw_hud_overlay(const Sim& sim, UiDrawList& list, float W, float H, float s);

// Where the status block lies, for a list of scale s (what draw_hud_overlay
// covers first).
UiRect status_block_rect(const Sim& sim, const UiDrawList& list, float s);

}  // namespace orvessa
