#pragma once
// The forms of the Esc menu's tabs: which rows each has, top to bottom, and
// which setting or action each drives. The menu window places a form, clips
// the pointer to it and trims what it drew; a form only draws its rows.
//
// Rows are 32 s high and start 34 s apart. Widget rows span the form's width;
// text rows start 10 s in and sit in their row's band.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/settings.h"
#include "ui/settings_menu.h"
#include "ui/widgets.h"

namespace orvessa {

inline constexpr float MENU_ROW_HEIGHT = 32.0f;
inline constexpr float MENU_ROW_PITCH = 34.0f;

// A settings row and the value it edits.
struct SliderSetting {
  double Settings::*field;
  double min, max;
  bool logarithmic;
  SliderFormat format;
  double steps_per_unit = 0.0;  // above 0: the value keeps to whole steps (slider_row)
};
struct ChoiceSetting {
  uint32_t Settings::*field;
  std::span<const std::string_view> choices;
  // When not empty, the value each choice writes; a value that is none of the
  // others shows as the last choice. When empty, the value is the index.
  std::span<const uint32_t> values;
};
struct ToggleSetting {
  bool Settings::*field;
};
struct MenuRow {
  std::string_view label;
  std::variant<SliderSetting, ChoiceSetting, ToggleSetting> widget;
};

extern const std::array<MenuRow, 16> GRAPHICS_ROWS;
extern const std::array<MenuRow, 16> DISPLAY_ROWS;
extern const std::array<MenuRow, 5> CONTROLS_ROWS;
extern const std::array<std::string_view, 10> CONTROLS_HELP_LINES;
extern const std::array<MenuRow, 2> SIMULATION_ROWS;  // under the seed row
extern const std::array<std::string_view, 3> SIMULATION_NOTES;
extern const std::array<MenuRow, 2> UPDATE_ROWS;  // under the update buttons

// One tab's form for one frame.
struct MenuForm {
  UiContext& ctx;
  Settings& settings;
  const MenuView& view;
  std::vector<UiAction>& actions;  // appended to in widget order
  float x = 0.0f;    // left edge
  float top = 0.0f;  // the first row's top: the form's top less the scroll offset
  float w = 0.0f;    // width
};

// Draws the rows of the tab (0..5) and returns its end position; the menu
// takes the form's height as end + one row height - top.
float draw_menu_form(MenuForm& form, uint64_t tab);

}  // namespace orvessa
