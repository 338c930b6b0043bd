#pragma once
// F4: opening and closing the atmosphere and spectroscopy workspace for the
// selected planet or moon.
#include "sim/sim.h"

namespace orvessa {

inline constexpr const char* SPECTROSCOPY_REFUSAL = "Select a planet or moon first, then open Atmosphere (F4).";
inline constexpr double SPECTROSCOPY_REFUSAL_SECONDS = 5.0;

// Closes the open workspace, keeping everything in it. Otherwise opens it for
// the selected body of the active system: with nothing, a star or a deep-sky
// object selected it refuses on the status line; a selection it cannot
// describe (no system, a stale target, a star or black hole body) changes
// nothing, silently. Another selection than last time resets the workspace;
// the same one with another body rebuilds the body's part but keeps the tab
// and the band guides; the same body only refreshes class and temperature.
// Opening closes the search box, the Esc menu, the help overlay and the
// science workbench.
void open_spectroscopy_workspace(Sim& sim);

}  // namespace orvessa
