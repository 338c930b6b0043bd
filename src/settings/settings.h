#pragma once
// The user's settings record: the 42 keyed values of settings.cfg with their
// defaults and range rules, the file lines we keep without reading them, and
// the flag that a failed load blocks saving. The text form is settings_file.h.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/shared_list.h"

namespace orvessa {

struct Settings {
  // Comment lines and lines with keys we do not know, byte for byte as they
  // stood in the file (without the line end), in file order; written back as
  // they are. Shared by the copies of the record: a long file costs nothing
  // to copy or compare.
  SharedList<std::string> kept_lines;

  // The keyed values, in file order.
  double render_scale = 1.0;        // scene render target size relative to the window
  uint32_t galaxy_quality = 2;      // 0 low, 1 medium, 2 high, 3 ultra
  uint32_t cube_res = 1024;         // sky cube face size in texels: 512, 1024 or 2048
  uint32_t terrain_quality = 2;     // 0..3 as galaxy_quality
  uint32_t atmo_quality = 2;        // 0..3 as galaxy_quality
  double bloom = 0.045;             // bloom strength
  double vignette = 0.35;           // vignette strength
  uint32_t tonemapper = 0;          // 0 ACES filmic, 1 AgX, 2 Reinhard, 3 Uncharted 2
  uint32_t vsync = 1;               // 0 off, 1 on, 2 mailbox (low latency)
  uint32_t fps_limit = 0;           // frames per second; 0 = no cap; any value is used as read
  bool eclipses = true;
  bool clouds = true;
  bool city_lights = true;
  uint32_t lensing_quality = 2;     // 0..3 as galaxy_quality
  bool distant_galaxies = true;
  uint32_t texture_quality = 1;     // planet maps: 0 2K, 1 4K, 2 8K
  bool deep_sky = true;             // galaxies, nebulae and clusters shown
  double dso_brightness = 1.0;
  double fov = 60.0;                // degrees
  double hud_scale = 1.0;
  double hud_opacity = 1.0;
  bool labels = true;
  bool orbits = true;
  double orbit_opacity = 1.0;
  double star_brightness = 1.0;
  double galaxy_brightness = 1.0;   // Milky Way
  double exposure_bias = 0.0;       // EV
  bool auto_exposure = true;
  bool show_fps = true;
  bool imperial = false;
  bool fullscreen = true;           // the wanted window state now
  bool start_fullscreen = true;     // copied into `fullscreen` at start-up
  double mouse_sensitivity = 1.0;
  bool invert_y = false;
  double camera_inertia = 0.5;      // 0..1: how slowly the velocity follows the input
  double autopilot_speed = 1.0;
  double roll_speed = 1.0;
  uint64_t universe_seed = 0;       // 0 is the reference Milky Way
  double star_count = 90000.0;      // resolved stars around the camera; not rounded
  bool start_at_now = true;
  bool check_updates = true;
  bool auto_install_updates = true;

  // Set only by `load_settings` when an existing file could not be read or
  // parsed; never written. While set, every save is refused.
  bool load_failed = false;

  bool operator==(const Settings&) const = default;
};

// How the range rules treat one key.
enum class SettingRule : uint8_t {
  None,     // kept as read
  Range,    // f64: raised to lo, then lowered to hi
  AtMost,   // u32: values above hi become hi
  CubeRes,  // u32: snapped to 512, 1024 or 2048
};

using SettingField =
    std::variant<double Settings::*, uint32_t Settings::*, uint64_t Settings::*, bool Settings::*>;

struct SettingKey {
  std::string_view name;
  SettingField field;
  SettingRule rule = SettingRule::None;
  double lo = 0.0;
  double hi = 0.0;
};

inline constexpr size_t SETTING_KEY_COUNT = 42;

// Every key of the settings file, in file order.
extern const std::array<SettingKey, SETTING_KEY_COUNT> SETTING_KEYS;

// The key of that name (exact bytes), or nullptr.
const SettingKey* find_setting_key(std::string_view name);

// The range rules, applied in place: after parsing a file and by the Esc menu
// every frame. `fps_limit`, `universe_seed` and the switches are left alone.
void clamp_settings(Settings& settings);

// The Esc menu's "reset to defaults": every keyed value takes its default
// except `universe_seed`; `kept_lines` and `load_failed` stay.
void reset_settings_to_defaults(Settings& settings);

}  // namespace orvessa
