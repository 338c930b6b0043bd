// Sections: rows shared by the forms; the settings tabs (Graphics, Display,
// Controls, Simulation); Tours & Bookmarks; Updates.
#include "ui/menu_forms.h"

#include <algorithm>

#include <fmt/format.h>

#include "sim/tour_table.h"
#include "ui/text_draw.h"

namespace orvessa {

namespace {

constexpr float TEXT_INSET = 10.0f;
constexpr float LINE_PITCH = 22.0f;  // help lines and notes
constexpr float ROW_BUTTON_WIDTH = 80.0f;
constexpr float DESCRIPTION_SIZE = 12.0f;  // a tour's description
constexpr float DESCRIPTION_PITCH = 18.0f;  // between its lines, when it wraps
constexpr size_t DATA_STATUS_LINES = 3;
constexpr float DATA_STATUS_PITCH = 20.0f;

constexpr std::string_view CREDITS[] = {
    "Data: AT-HYG (Hipparcos, Tycho-2, Gaia DR3), Open Exoplanet Catalogue, OpenNGC,",
    "Solar System Scope, NASA/JPL/USGS - see data/CREDITS.txt for licences.",
};

// ---- Rows shared by the forms ----------------------------------------------------

float row_height(const MenuForm& f) { return MENU_ROW_HEIGHT * f.ctx.scale; }
float pitch(const MenuForm& f) { return MENU_ROW_PITCH * f.ctx.scale; }

float right_edge(const MenuForm& f) { return f.x + f.w; }

// A text of size z centred in the row band starting at y, on one line that
// ends before `end` (a gap before the row's button, or the form's edge).
void band_text(MenuForm& f, float x, float y, float z, const Rgba& colour, std::string_view text, float end) {
  draw_fitted_text(f.ctx.list, x, band_top(y, row_height(f), z, f.ctx.scale), z, colour, end - x, text, 1, 0.0f);
}

// Lines of size z from (x, y), `pitch` apart, wrapped to the form's width;
// returns how many.
size_t wrapped_lines(MenuForm& f, float x, float y, float z, const Rgba& colour, std::string_view text, float pitch) {
  return draw_fitted_text(f.ctx.list, x, y, z, colour, right_edge(f) - x, text, SIZE_MAX, pitch);
}

// The value a translated choice shows: the first choice whose value it is,
// the last for any other value.
uint32_t shown_choice(std::span<const uint32_t> values, uint32_t value) {
  const auto others = values.first(values.size() - 1);
  return static_cast<uint32_t>(std::find(others.begin(), others.end(), value) - others.begin());
}

void draw_row(MenuForm& f, const MenuRow& row, float y) {
  UiContext& ctx = f.ctx;
  const float h = row_height(f);
  if (const auto* slider = std::get_if<SliderSetting>(&row.widget)) {
    slider_row(ctx, f.x, y, f.w, h, row.label, f.settings.*slider->field, slider->min, slider->max,
               slider->logarithmic, slider->format, slider->steps_per_unit);
  } else if (const auto* choice = std::get_if<ChoiceSetting>(&row.widget)) {
    uint32_t& value = f.settings.*choice->field;
    if (choice->values.empty()) {
      choice_row(ctx, f.x, y, f.w, h, row.label, value, choice->choices);
      return;
    }
    uint32_t index = shown_choice(choice->values, value);
    if (choice_row(ctx, f.x, y, f.w, h, row.label, index, choice->choices)) value = choice->values[index];
  } else {
    toggle_row(ctx, f.x, y, f.w, h, row.label, f.settings.*std::get<ToggleSetting>(row.widget).field);
  }
}

// The rows one pitch apart from y; returns the top of the row after them.
float draw_rows(MenuForm& f, std::span<const MenuRow> rows, float y) {
  for (const MenuRow& row : rows) {
    draw_row(f, row, y);
    y += pitch(f);
  }
  return y;
}

// Lines of size 13 in the dim colour, the first 8 s below y; returns the
// position 22 s below the last.
float draw_notes(MenuForm& f, std::span<const std::string_view> lines, float y) {
  const float s = f.ctx.scale;
  y += 8 * s;
  for (std::string_view line : lines) {
    const size_t n = wrapped_lines(f, f.x + TEXT_INSET * s, y, 13.0f, DIM_TEXT_COLOUR, line, LINE_PITCH * s);
    for (size_t i = 0; i < n; ++i) y += LINE_PITCH * s;
  }
  return y;
}

// ---- The settings tabs -------------------------------------------------------------

float draw_simulation(MenuForm& f) {
  const float s = f.ctx.scale;
  uint64_t& seed = f.settings.universe_seed;
  const float bh = row_height(f) - 4 * s;
  const float buttons_x = f.x + f.w - 340 * s;
  band_text(f, f.x + TEXT_INSET * s, f.top, 14.0f, TEXT_COLOUR, fmt::format("Universe seed: {}", seed),
            buttons_x - TEXT_INSET * s);
  if (button(f.ctx, buttons_x, f.top, 160 * s, bh, "Milky Way (0)", seed == 0)) seed = 0;
  if (button(f.ctx, f.x + f.w - 170 * s, f.top, 160 * s, bh, "New random seed", false))
    f.actions.push_back({UiAction::NewUniverseSeed});
  const float y = draw_rows(f, SIMULATION_ROWS, f.top + pitch(f));
  return draw_notes(f, SIMULATION_NOTES, y);
}

// ---- Tours & Bookmarks -------------------------------------------------------------

// The highlight of a tour or bookmark row under the pointer.
void hover_band(MenuForm& f, float y) {
  const UiRect band{f.x, y, f.w, row_height(f)};
  if (pointer_in(f.ctx, band)) push_rect(f.ctx.list, band, HOVER_FILL);
}

// Where a button `right` design units left of the form's right edge begins.
float row_button_x(const MenuForm& f, float right) { return right_edge(f) - right * f.ctx.scale; }

// A button on a tour or bookmark row, `right` design units left of the form's right edge.
bool row_button(MenuForm& f, float y, float right, std::string_view caption, bool active) {
  const float s = f.ctx.scale;
  return button(f.ctx, row_button_x(f, right), y + 3 * s, ROW_BUTTON_WIDTH * s, row_height(f) - 6 * s, caption, active);
}

float draw_tours_and_bookmarks(MenuForm& f) {
  const float s = f.ctx.scale;
  const float text_x = f.x + TEXT_INSET * s;
  // Row texts keep this gap from the row's first button.
  const float before_one = row_button_x(f, 92) - TEXT_INSET * s, before_two = row_button_x(f, 180) - TEXT_INSET * s;
  float y = f.top;
  band_text(f, text_x, y, 15.0f, ACCENT_COLOUR, "Guided tours", right_edge(f));
  y += pitch(f);
  if (f.view.tour_name) {
    band_text(f, text_x, y, 13.0f, TEXT_COLOUR, fmt::format("Running: {}", *f.view.tour_name), before_one);
    if (row_button(f, y, 92, "Stop", false)) f.actions.push_back({UiAction::StopTour});
    y += pitch(f);
  }
  for (size_t i = 0; i < TOURS.size(); ++i) {
    const Tour& tour = TOURS[i];
    hover_band(f, y);
    band_text(f, text_x, y, 14.0f, TEXT_COLOUR, fmt::format("{}  ({} stops)", tour.name, tour.steps.size()),
              before_one);
    if (row_button(f, y, 92, "Start", true)) f.actions.push_back({UiAction::StartTour, i});
    y += pitch(f);
    // A description wider than the form goes on in lines below its row,
    // which push the rest of the form down.
    const size_t lines = wrapped_lines(f, f.x + 18 * s, band_top(y, row_height(f), DESCRIPTION_SIZE, s),
                                       DESCRIPTION_SIZE, DIM_TEXT_COLOUR, tour.description, DESCRIPTION_PITCH * s);
    y += pitch(f);
    for (size_t k = 1; k < lines; ++k) y += DESCRIPTION_PITCH * s;
  }

  // The heading stands 10 s lower than the row it begins, and the rows
  // under it keep that gap.
  y += 10 * s;
  band_text(f, text_x, y, 15.0f, ACCENT_COLOUR, "Bookmarks", right_edge(f));
  y += pitch(f);
  if (button(f.ctx, f.x, y, 220 * s, row_height(f), "Bookmark this place (F5)", false))
    f.actions.push_back({UiAction::AddBookmark});
  y += pitch(f);
  if (f.view.bookmark_names.empty()) {
    draw_text(f.ctx.list, text_x, y + 8 * s, 13.0f, DIM_TEXT_COLOUR, "No bookmarks yet.");
    return y;
  }
  for (size_t i = 0; i < f.view.bookmark_names.size(); ++i) {
    hover_band(f, y);
    band_text(f, text_x, y, 14.0f, TEXT_COLOUR, f.view.bookmark_names[i], before_two);
    if (row_button(f, y, 180, "Go", false)) f.actions.push_back({UiAction::GoToBookmark, i});
    if (row_button(f, y, 92, "Delete", false)) f.actions.push_back({UiAction::DeleteBookmark, i});
    y += pitch(f);
  }
  return y;
}

// ---- Updates -------------------------------------------------------------------------

float draw_updates(MenuForm& f) {
  const MenuView& view = f.view;
  const float s = f.ctx.scale;
  const float text_x = f.x + TEXT_INSET * s;
  const float h = row_height(f);
  float y = f.top;
  const float end = right_edge(f);
  band_text(f, text_x, y, 14.0f, TEXT_COLOUR, fmt::format("Installed version: {}", view.version), end);
  y += pitch(f);
  if (view.updates_in_build) {
    band_text(f, text_x, y, 14.0f, view.update_available ? ACCENT_COLOUR : DIM_TEXT_COLOUR, view.update_status, end);
    y += pitch(f);
    band_text(f, text_x, y, 13.0f, DIM_TEXT_COLOUR, fmt::format("Update channel: {}", view.update_channel), end);
    y += pitch(f);
    if (button(f.ctx, f.x, y, 200 * s, h, "Check for updates", false))
      f.actions.push_back({UiAction::CheckForUpdates});
    if (view.update_available && button(f.ctx, f.x + 210 * s, y, 220 * s, h, "Install update & restart", true))
      f.actions.push_back({UiAction::InstallUpdate});
    y = draw_rows(f, UPDATE_ROWS, y + pitch(f));
  } else {
    // Nothing to check or install: no failed check, no switches that do nothing.
    band_text(f, text_x, y, 14.0f, DIM_TEXT_COLOUR, NO_UPDATES_IN_BUILD, end);
    y += pitch(f);
  }

  y += 10 * s;
  const size_t lines = draw_fitted_text(f.ctx.list, text_x, y, 13.0f, TEXT_COLOUR, end - text_x, view.data_status,
                                        DATA_STATUS_LINES, DATA_STATUS_PITCH * s);
  for (size_t i = 0; i < lines; ++i) y += DATA_STATUS_PITCH * s;
  if (view.offer_data_download) {
    y += 4 * s;
    if (button(f.ctx, f.x, y, 260 * s, h, "Download real-universe data", true))
      f.actions.push_back({UiAction::DownloadData});
    y += pitch(f);
  }
  y += 6 * s;
  const float width = end - text_x;
  draw_fitted_text(f.ctx.list, text_x, y, 12.0f, DIM_TEXT_COLOUR, width, CREDITS[0], 1, 0.0f);
  draw_fitted_text(f.ctx.list, text_x, y + 18 * s, 12.0f, DIM_TEXT_COLOUR, width, CREDITS[1], 1, 0.0f);
  draw_fitted_text(f.ctx.list, text_x, y + 40 * s, 13.0f, DIM_TEXT_COLOUR, width, fmt::format("GPU: {}", view.gpu_name),
                   1, 0.0f);
  draw_fitted_text(f.ctx.list, text_x, y + 62 * s, 13.0f, DIM_TEXT_COLOUR, width,
                   fmt::format("Settings file: {}", view.settings_path), 1, 0.0f);
  return y + 62 * s;
}

}  // namespace

float draw_menu_form(MenuForm& f, uint64_t tab) {
  switch (tab) {
    case GRAPHICS_TAB:
      return draw_rows(f, GRAPHICS_ROWS, f.top);
    case DISPLAY_TAB:
      return draw_rows(f, DISPLAY_ROWS, f.top);
    case CONTROLS_TAB:
      return draw_notes(f, CONTROLS_HELP_LINES, draw_rows(f, CONTROLS_ROWS, f.top));
    case SIMULATION_TAB:
      return draw_simulation(f);
    case TOURS_TAB:
      return draw_tours_and_bookmarks(f);
    default:
      return draw_updates(f);
  }
}

}  // namespace orvessa
