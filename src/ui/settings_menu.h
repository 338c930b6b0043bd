#pragma once
// The Esc menu window: a title bar, six tabs down the left with three fixed
// buttons under them, the scrolling form of the open tab on the right, whose
// rows edit the settings record in place, and a footer with the scroll
// buttons and "Reset to defaults". Immediate mode: each frame rebuilds it from
// the settings, what the program shows it (`MenuView`) and the pointer; only
// the open tab, each tab's scroll offset and form height, and the scale held
// during a press outlive a frame.
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "sim/ui_records.h"
#include "ui/draw_list.h"

namespace orvessa {

// The Updates tab's line in a build that names no update host.
inline constexpr std::string_view NO_UPDATES_IN_BUILD = "Updates are not available in this build.";

// What the menu is shown of the program, filled afresh each frame.
struct MenuView {
  std::vector<std::string> bookmark_names;  // in bookmark order
  std::string settings_path;
  std::string data_status;               // the real-universe data, one text the form wraps
  std::optional<std::string> tour_name;  // the running tour
  std::string version;
  std::string gpu_name;
  std::string update_status;
  std::string update_channel;
  bool update_available = false;      // a release is on offer
  bool updates_in_build = true;       // the build names an update host to check
  bool offer_data_download = false;
};

// One frame of the menu in a W x H viewport (pixels). The menu draws at the
// context's scale, smaller in a window below 800 x 500 (never below 0.1),
// keeps the scale it had when the left button went down until it comes up,
// and gives the context and its list their scales back before returning. A click,
// a held button or the wheel over the window is taken (`click_consumed`).
// Returns the user's requests in the order the widgets produced them, with
// `SettingChanged` last when the rows, "Milky Way (0)" or the range rules
// changed the record. `menu_tab` beyond the last tab becomes the last.
std::vector<UiAction> draw_settings_menu(UiContext& ctx, uint64_t& menu_tab, MenuState& state, Settings& settings,
                                         const MenuView& view, float W, float H);

}  // namespace orvessa
