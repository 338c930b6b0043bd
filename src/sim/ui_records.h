#pragma once
// The records the simulation and the user interface hand each other once a
// frame: the pointer for the interface, its draw list, the actions it returns,
// the search window's rows, the Esc menu's widget state, and the entry points
// of the interface that the simulation calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/gpu_records.h"
#include "sim/target.h"

namespace orvessa {

// The pointer as the interface sees it this frame; written by the redraw
// driver before the frame update.
struct UiInput {
  float x = 0.0f;  // physical pixels from the top-left corner
  float y = 0.0f;
  float wheel = 0.0f;    // lines
  bool pressed = false;  // the left button went down since the last frame
  bool held = false;     // the left button is down
};

// One action of the interface, applied by the frame update in the order
// returned. The code stays a plain number: a code not listed does nothing.
struct UiAction {
  enum Code : uint32_t {
    CloseMenu = 0,
    SettingChanged = 1,  // a menu row changed the settings record
    ResetSettings = 2,
    CheckForUpdates = 3,
    InstallUpdate = 4,
    AddBookmark = 5,
    GoToBookmark = 6,    // arg: bookmark index
    DeleteBookmark = 7,  // arg: bookmark index
    TakeScreenshot = 8,
    NewUniverseSeed = 9,
    SaveAndQuit = 10,
    DownloadData = 15,
    StartTour = 17,  // arg: tour index
    StopTour = 18,
  };
  uint32_t code = 0;
  uint64_t arg = 0;  // an index where the action names a bookmark or a tour

  bool operator==(const UiAction&) const = default;
};

inline constexpr size_t UI_DRAW_RESERVE = 2048;

// This frame's HUD instances in drawing order. Colours are straight RGBA with
// the HUD opacity already in alpha; glyph -1 is a solid rectangle, -2 a ring.
struct UiDrawList {
  std::vector<render::GIn> instances;
  float scale = 1.0f;  // window scale factor x the setting hud_scale
  float opacity = 1.0f;
};

// The resolved stars that may carry a label at all: built-in stars and
// catalogue stars whose code byte allows one. Found once for each star list
// and catalogue, so that a frame looks at these few instead of every star.
struct StarLabelCandidates {
  std::weak_ptr<const void> stars;      // the list they were found in
  std::weak_ptr<const void> catalogue;  // the catalogue whose code bytes were read; empty for none
  std::vector<uint32_t> indices;        // into the list, in its order
};

// One row of the search window.
struct SearchResult {
  std::string text;
  Target target;
};

// The Esc menu's widget state that lives from frame to frame.
struct MenuState {
  float scroll = 0.0f;  // pixels scrolled down in the open tab
};

struct Sim;

// The entry points of the interface and the science panels that the
// simulation calls, handed down by the caller so that the simulation never
// includes their code. A null entry is skipped.
struct UiLayer {
  // Draws this frame's HUD and panels into `ui_draw` and returns the actions
  // the user triggered, in order.
  std::vector<UiAction> (*draw_ui)(Sim& sim) = nullptr;
  // Runs the open search again (after the query or the catalogues changed).
  void (*run_search)(Sim& sim) = nullptr;
  // Opens or closes the atmosphere workspace for the selection (F4).
  void (*open_spectroscopy_workspace)(Sim& sim) = nullptr;
  // Recaptures the selected object for the science workbench.
  void (*refresh_science_snapshot)(Sim& sim) = nullptr;
};

}  // namespace orvessa
