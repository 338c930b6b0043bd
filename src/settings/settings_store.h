#pragma once
// settings.cfg on disk: loading at start-up (never fails) and the safe save
// (refuses after a failed load, checks its own text reads back, keeps a
// one-time backup, replaces the file atomically), plus the autosave countdown
// and the menu's reset that the frame update drives.
#include <span>
#include <string_view>

#include "base/status_message.h"
#include "platform/paths.h"
#include "settings/bookmark.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace orvessa {

// Shown for 20 s at start-up when the load failed, and the reason every save
// of that run is refused.
inline constexpr std::string_view SETTINGS_LOAD_FAILED_TEXT =
    "Settings could not be loaded safely. The original settings and bookmarks are unchanged; restore "
    "settings.cfg and restart before saving.";
inline constexpr double SETTINGS_LOAD_FAILED_SECONDS = 20.0;

inline constexpr std::string_view SETTINGS_SAVE_FAILED_TEXT =
    "Settings could not be saved. Your existing settings and bookmarks were preserved.";
inline constexpr double SETTINGS_SAVE_FAILED_SECONDS = 5.0;

// A settings change is saved this long after the last one, so a burst of
// slider moves is written once.
inline constexpr double AUTOSAVE_DELAY_S = 0.6;

// The per-user folder joined with "settings.cfg".
platform::Path settings_path();

// The path with ".backup" appended to its last component.
platform::Path settings_backup_path(const platform::Path& path);

// Never fails: an absent file gives the defaults; a file that is there but
// cannot be read as UTF-8 or parsed gives the defaults with `load_failed` set,
// which blocks every save of this run so the file survives for repair.
SettingsFile load_settings();

// The safe save. Cancels a pending autosave, then writes the record and the
// bookmarks. True when the new file is in place; on failure it has logged
// "could not save settings: {}" and put SETTINGS_SAVE_FAILED_TEXT on the
// status line for 5 s, and the settings file on disk is unchanged.
bool save_settings(const Settings& settings, std::span<const Bookmark> bookmarks, double& autosave_countdown,
                   StatusMessage& status);

// The same, for anything that holds the fields under the simulation state's
// names (`settings`, `bookmarks`, `autosave_countdown`, `status`).
template <class State>
bool save_settings(State& state) {
  return save_settings(state.settings, state.bookmarks, state.autosave_countdown, state.status);
}

// Counts a pending autosave down by the frame time; true when the save is
// due now (the caller then runs `save_settings`, which clears the countdown).
inline bool autosave_due(double& autosave_countdown, double dt) {
  if (autosave_countdown <= 0.0) return false;
  autosave_countdown -= dt;
  return autosave_countdown <= 0.0;
}

// The Esc menu's "reset to defaults": the defaults (but the seed, the kept
// lines, the load-failed flag and the bookmarks stay), a save 0.6 s later and
// "Settings reset to defaults" on the status line.
template <class State>
void apply_reset_to_defaults(State& state) {
  reset_settings_to_defaults(state.settings);
  state.autosave_countdown = AUTOSAVE_DELAY_S;
  state.status.show("Settings reset to defaults");
}

}  // namespace orvessa
