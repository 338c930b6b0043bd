// The F1 help panel. Runs of spaces align the columns in the monospaced font.
#include "ui/hud_overlay.h"

namespace orvessa {

namespace {
// The same values as TITLE in the HUD overlay, so the help heading matches the status block's
// first line; the two constants are separate, and changing one leaves the other as it was.
constexpr Rgba HEADING = {0.45f, 0.78f, 1.0f, 1.0f};
constexpr Rgba ROW = {0.92f, 0.95f, 1.0f, 1.0f};
}  // namespace

// The 23 must follow the number of rows: one row too many does not compile, while one too few
// leaves a blank line at the end of the panel. A namespace-scope const is private to its file
// unless declared extern beforehand, so the include above has to stay for the overlay to link to
// this table. The overlay centres the block by its measured size, so a longer row also shifts the
// panel's left edge.
const std::array<TextLine, 23> CONTROLS_HELP_ROWS = {{
    {"CONTROLS", HEADING},
    {"W A S D        fly forward / left / back / right", ROW},
    {"R F            fly up / down        Q E  roll", ROW},
    {"Shift / Ctrl   8x faster / 10x slower", ROW},
    {"Mouse wheel    smooth zoom       Ctrl+wheel  cruise speed", ROW},
    {"Left drag      look around       Right drag  orbit selection", ROW},
    {"Middle drag / Shift+left drag    pan the view", ROW},
    {"Left click     select object     Double click  fly to it", ROW},
    {"G / Enter      fly to selection  C  center view on it", ROW},
    {"L              follow (lock onto) selection", ROW},
    {"N / B          fly to next / previous body in this system", ROW},
    {"H / Home       return to Earth   J  fly to a random star", ROW},
    {"Ctrl+F / F3    search            F4  atmosphere + spectra", ROW},
    {"F5 bookmark    F6 science workbench + reference data", ROW},
    {"Space          pause time        , .  slower / faster time", ROW},
    {"/              real-time rate    T  set time to now", ROW},
    {"[ ]            exposure -/+      - =  stars dimmer / brighter", ROW},
    {"O orbits  K labels  F2 HUD  F11 fullscreen  F12 screenshot", ROW},
    {"F9             show / hide the frame rate (fps, ms)", ROW},
    {"F7 record flight path   F8 play it   Ctrl+F8 save video frames", ROW},
    {"Ctrl+V         paste into search / workbench text fields", ROW},
    {"Backspace      deselect          Esc  menu / cancel", ROW},
    {"F1             close this help", ROW},
}};

}  // namespace orvessa
