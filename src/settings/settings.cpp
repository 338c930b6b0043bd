/*
 * Ties each key name of the settings file to a member of Settings and a range rule, and applies
 * the rules from that table. The text form writes its keyed lines by walking the same table and
 * finds names in it when reading, so a row serves both directions. A row's rule must suit its
 * member's type, because clamping fetches the member pointer by the type the rule implies.
 */
#include "settings/settings.h"

#include <algorithm>

namespace orvessa {

namespace {
using S = Settings;
constexpr SettingKey range(std::string_view name, double S::*field, double lo, double hi) {
  return {name, field, SettingRule::Range, lo, hi};
}
constexpr SettingKey at_most(std::string_view name, uint32_t S::*field, double hi) {
  return {name, field, SettingRule::AtMost, 0.0, hi};
}
constexpr SettingKey plain(std::string_view name, SettingField field) { return {name, field}; }
}  // namespace

namespace {
constexpr std::array<SettingKey, SETTING_KEY_COUNT> KEYS{{
    range("render_scale", &S::render_scale, 0.25, 2.0),
    at_most("galaxy_quality", &S::galaxy_quality, 3),
    {"cube_res", &S::cube_res, SettingRule::CubeRes},
    at_most("terrain_quality", &S::terrain_quality, 3),
    at_most("atmo_quality", &S::atmo_quality, 3),
    range("bloom", &S::bloom, 0.0, 0.3),
    range("vignette", &S::vignette, 0.0, 1.0),
    at_most("tonemapper", &S::tonemapper, 3),
    at_most("vsync", &S::vsync, 2),
    plain("fps_limit", &S::fps_limit),
    plain("eclipses", &S::eclipses),
    plain("clouds", &S::clouds),
    plain("city_lights", &S::city_lights),
    at_most("lensing_quality", &S::lensing_quality, 3),
    plain("distant_galaxies", &S::distant_galaxies),
    at_most("texture_quality", &S::texture_quality, 2),
    plain("deep_sky", &S::deep_sky),
    range("dso_brightness", &S::dso_brightness, 0.0, 20.0),
    range("fov", &S::fov, 20.0, 120.0),
    range("hud_scale", &S::hud_scale, 0.5, 2.5),
    range("hud_opacity", &S::hud_opacity, 0.2, 1.0),
    plain("labels", &S::labels),
    plain("orbits", &S::orbits),
    range("orbit_opacity", &S::orbit_opacity, 0.0, 3.0),
    range("star_brightness", &S::star_brightness, 0.02, 20.0),
    range("galaxy_brightness", &S::galaxy_brightness, 0.0, 10.0),
    range("exposure_bias", &S::exposure_bias, -8.0, 8.0),
    plain("auto_exposure", &S::auto_exposure),
    plain("show_fps", &S::show_fps),
    plain("imperial", &S::imperial),
    plain("fullscreen", &S::fullscreen),
    plain("start_fullscreen", &S::start_fullscreen),
    range("mouse_sensitivity", &S::mouse_sensitivity, 0.1, 5.0),
    plain("invert_y", &S::invert_y),
    range("camera_inertia", &S::camera_inertia, 0.0, 1.0),
    range("autopilot_speed", &S::autopilot_speed, 0.25, 4.0),
    range("roll_speed", &S::roll_speed, 0.1, 5.0),
    plain("universe_seed", &S::universe_seed),
    range("star_count", &S::star_count, 20000.0, 400000.0),
    plain("start_at_now", &S::start_at_now),
    plain("check_updates", &S::check_updates),
    plain("auto_install_updates", &S::auto_install_updates),
}};

// The index follows the order of types in SettingField: 0 double, 1 uint32_t, 2 uint64_t, 3 bool.
constexpr size_t count_of_type(size_t variant_index) {
  size_t n = 0;
  for (const SettingKey& key : KEYS) n += key.field.index() == variant_index ? 1 : 0;
  return n;
}
// A row left out is filled with a default SettingKey, which has index 0. Losing a bool row thus
// gives 17 doubles and 15 bools and stops the build.
static_assert(count_of_type(0) == 16 && count_of_type(1) == 9 && count_of_type(2) == 1 && count_of_type(3) == 16,
              "sixteen f64, nine u32, one u64 and sixteen bool keys");
}  // namespace

// Copied from a constexpr array, so it is initialised as a constant, before any dynamic
// initialiser in another file can use it.
const std::array<SettingKey, SETTING_KEY_COUNT> SETTING_KEYS = KEYS;

const SettingKey* find_setting_key(std::string_view name) {
  for (const SettingKey& key : SETTING_KEYS) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

void clamp_settings(Settings& s) {
  for (const SettingKey& key : SETTING_KEYS) {
    switch (key.rule) {
      case SettingRule::None:
        break;
      case SettingRule::Range: {
        // std::get throws if the field holds another type, so Range belongs on double rows only.
        double& v = s.*std::get<double S::*>(key.field);
        // Two steps rather than std::clamp: a NaN from a careless editor stays
        // NaN (and is then refused by the save's read-back check) instead of
        // being undefined behaviour.
        if (v < key.lo) v = key.lo;
        if (v > key.hi) v = key.hi;
        break;
      }
      case SettingRule::AtMost: {
        uint32_t& v = s.*std::get<uint32_t S::*>(key.field);
        // With a limit of 3, a stored 7 becomes 3. The type is unsigned, so no lower bound is
        // needed.
        v = std::min(v, static_cast<uint32_t>(key.hi));
        break;
      }
      case SettingRule::CubeRes: {
        uint32_t& v = s.*std::get<uint32_t S::*>(key.field);
        // The cuts lie midway between the sizes: 767 gives 512, 768 and 1535 give 1024, 1536 gives
        // 2048. Each result maps to itself, so repeated clamping changes nothing more.
        v = v < 768 ? 512 : v < 1536 ? 1024 : 2048;
        break;
      }
    }
  }
}

void reset_settings_to_defaults(Settings& s) {
  // Members take their initialisers from the struct, so a new setting is reset without a change
  // here; whatever must survive has to be carried over by hand.
  Settings fresh;
  fresh.kept_lines = std::move(s.kept_lines);
  // Clearing this flag would let the next save replace a file that could not be read.
  fresh.load_failed = s.load_failed;
  fresh.universe_seed = s.universe_seed;
  s = std::move(fresh);
}

}  // namespace orvessa
