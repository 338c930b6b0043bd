// The settings rows of the Esc menu's tabs, the Controls tab's key lines and
// the Simulation tab's notes. Runs of spaces align the key lines' columns in
// the monospaced font.
#include "base/format.h"
#include "ui/menu_forms.h"

namespace orvessa {

namespace {

using S = Settings;

// These choices have no value list, so the setting stores the position itself: "High" is 2.
// Reordering them or inserting one would change what a stored number means.
constexpr std::string_view QUALITY[] = {"Low", "Medium", "High", "Ultra"};
constexpr std::string_view SKY_RESOLUTION[] = {"512", "1024", "2048"};
// Pairs with SKY_RESOLUTION by position: picking "1024", index 1, writes 1024. Both arrays need
// the same length and order.
constexpr uint32_t SKY_RESOLUTION_VALUES[] = {512, 1024, 2048};
constexpr std::string_view TONE_MAPPING[] = {"ACES filmic", "AgX", "Reinhard", "Uncharted 2"};
constexpr std::string_view VSYNC[] = {"Off", "On", "Mailbox (low latency)"};
constexpr std::string_view FRAME_RATE[] = {"Unlimited", "30", "60", "120", "144", "240"};
// A stored rate not listed here, such as 75, shows as the last choice, "240", but stays 75 until
// the user picks a choice.
constexpr uint32_t FRAME_RATE_VALUES[] = {0, 30, 60, 120, 144, 240};  // 0: no cap
constexpr std::string_view PLANET_MAPS[] = {"2K", "4K", "8K (needs 2 GB VRAM)"};

// Leaves steps_per_unit at its default of 0, so the value is not held to whole steps.
constexpr MenuRow slider(std::string_view label, double S::*field, double min, double max, SliderFormat format) {
  return {label, SliderSetting{field, min, max, false, format}};
}
// Shown in whole percent, and stored so: a value between two (0.997 shown
// as 100 %) would be a setting the menu cannot show.
constexpr MenuRow percent_slider(std::string_view label, double S::*field, double min, double max) {
  // 100 steps per unit make one step 0.01, so a range of 0.25 to 2.0 has 175 steps.
  return {label, SliderSetting{field, min, max, false, format_slider_percent, 100.0}};
}
// Needs a min above 0, since zero has no logarithm. On such a scale the middle of 0.25 to 4.0 is
// 1, not 2.125.
constexpr MenuRow log_slider(std::string_view label, double S::*field, double min, double max, SliderFormat format) {
  return {label, SliderSetting{field, min, max, true, format}};
}
// The spans only refer to their arrays, which must therefore live as long as the tables, as the
// constants above do. Without `values`, the setting holds the choice's index.
constexpr MenuRow choice(std::string_view label, uint32_t S::*field, std::span<const std::string_view> choices,
                         std::span<const uint32_t> values = {}) {
  return {label, ChoiceSetting{field, choices, values}};
}
// Rows hold a pointer to a member, not to a value; draw_row applies it to the form's Settings, so
// the tables can stay constant.
constexpr MenuRow toggle(std::string_view label, bool S::*field) { return {label, ToggleSetting{field}}; }

}  // namespace

// The count must match the rows and the declaration in menu_forms.h. A count above the number of
// rows would still compile, leaving a slider with a null field at the end for draw_row to apply.
const std::array<MenuRow, 16> GRAPHICS_ROWS = {{
    percent_slider("Render resolution scale", &S::render_scale, 0.25, 2.0),
    choice("Galaxy volume quality", &S::galaxy_quality, QUALITY),
    choice("Sky resolution", &S::cube_res, SKY_RESOLUTION, SKY_RESOLUTION_VALUES),
    choice("Terrain detail", &S::terrain_quality, QUALITY),
    choice("Atmosphere quality", &S::atmo_quality, QUALITY),
    choice("Black hole lensing quality", &S::lensing_quality, QUALITY),
    choice("Tone mapping", &S::tonemapper, TONE_MAPPING),
    slider("Bloom", &S::bloom, 0.0, 0.3, format_slider_3dp),
    percent_slider("Vignette", &S::vignette, 0.0, 1.0),
    choice("V-Sync", &S::vsync, VSYNC),
    choice("Frame rate limit", &S::fps_limit, FRAME_RATE, FRAME_RATE_VALUES),
    toggle("Eclipse shadows", &S::eclipses),
    toggle("Clouds", &S::clouds),
    toggle("City lights", &S::city_lights),
    toggle("Distant galaxies", &S::distant_galaxies),
    choice("Planet maps (real surface textures)", &S::texture_quality, PLANET_MAPS),
}};

// Sliders whose range reaches zero or below, such as "Milky Way brightness" and "Exposure
// compensation", have to stay linear.
const std::array<MenuRow, 16> DISPLAY_ROWS = {{
    toggle("Fullscreen now (F11)", &S::fullscreen),
    toggle("Start fullscreen", &S::start_fullscreen),
    slider("Field of view", &S::fov, 20.0, 120.0, format_slider_degrees),
    percent_slider("HUD scale", &S::hud_scale, 0.5, 2.5),
    percent_slider("HUD opacity", &S::hud_opacity, 0.2, 1.0),
    toggle("Labels", &S::labels),
    toggle("Orbits", &S::orbits),
    slider("Orbit line brightness", &S::orbit_opacity, 0.0, 3.0, format_slider_2dp),
    log_slider("Star brightness", &S::star_brightness, 0.02, 20.0, format_slider_2dp),
    slider("Milky Way brightness", &S::galaxy_brightness, 0.0, 10.0, format_slider_2dp),
    toggle("Galaxies, nebulae and clusters", &S::deep_sky),
    log_slider("Deep-sky brightness", &S::dso_brightness, 0.1, 20.0, format_slider_2dp),
    toggle("Automatic exposure (eye adaptation)", &S::auto_exposure),
    slider("Exposure compensation", &S::exposure_bias, -8.0, 8.0, format_slider_ev),
    toggle("Show FPS", &S::show_fps),
    toggle("Imperial units", &S::imperial),
}};

const std::array<MenuRow, 5> CONTROLS_ROWS = {{
    log_slider("Mouse sensitivity", &S::mouse_sensitivity, 0.1, 5.0, format_slider_2dp),
    toggle("Invert mouse Y", &S::invert_y),
    percent_slider("Camera inertia", &S::camera_inertia, 0.0, 1.0),
    log_slider("Autopilot speed", &S::autopilot_speed, 0.25, 4.0, format_slider_multiplier),
    log_slider("Roll speed", &S::roll_speed, 0.1, 5.0, format_slider_2dp),
}};

// Text only: no key is bound here, so a changed key needs its line edited by hand. draw_notes
// wraps a line wider than the form, which breaks its columns.
const std::array<std::string_view, 10> CONTROLS_HELP_LINES = {{
    "W A S D / arrows  fly        R F  up / down       Q E  roll",
    "Shift / Ctrl  faster / slower   Wheel  zoom   Ctrl+wheel  cruise speed",
    "Drag: left look / right orbit / middle or Shift+left pan",
    "G  go to   C  center   L  follow   N/B  next/prev body   J  random star",
    "H home   Ctrl+F/F3 search   F4 atmosphere   F6 science   F5 bookmark",
    "Space pause   , .  time   /  real time   T  now   Esc  menu",
    "[ ]  exposure   - =  star brightness   O  orbits   K  labels",
    "F1 help   F2 hide HUD   F9 frame rate   F11 fullscreen   F12 screenshot",
    "F7 record flight   F8 play it back   Ctrl+F8 save video frames",
    "Backspace  deselect   Ctrl+V  paste into text fields",
}};

// The star count is a double without steps, so nothing here keeps it a whole number.
const std::array<MenuRow, 2> SIMULATION_ROWS = {{
    log_slider("Resolved stars around you", &S::star_count, 20000.0, 400000.0, format_slider_thousands),
    toggle("Start at the current date and time", &S::start_at_now),
}};

const std::array<std::string_view, 3> SIMULATION_NOTES = {{
    "The seed changes every procedural star, planet and moon.",
    "Seed 0 is the reference Milky Way (real Solar System and named stars stay in place).",
    "More resolved stars look richer but use more memory and generation time.",
}};

// draw_updates shows these rows only where the build has updates; elsewhere a text line stands in
// their place.
const std::array<MenuRow, 2> UPDATE_ROWS = {{
    toggle("Check for updates at startup", &S::check_updates),
    toggle("Install updates automatically", &S::auto_install_updates),
}};

}  // namespace orvessa
