#pragma once
// settings.cfg on disk: loading at start-up (never fails) and the safe save
// (refuses after a failed load, checks its own text reads back, keeps a
// one-time backup, replaces the file atomically), made on the settings
// writer's thread (settings_writer.h), plus the autosave countdown and the
// menu's reset that the frame update drives.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/status_message.h"
#include "platform/paths.h"
#include "settings/bookmark.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "settings/settings_writer.h"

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

// Logs "could not save settings: {}" (warn, orvessa::sim).
void log_settings_save_failure(std::string_view reason);

// The per-user folder joined with "settings.cfg".
platform::Path settings_path();

// Why no save can succeed in this run, whatever the settings hold: the
// per-user folder (or the nearest folder on its way that exists, which the
// save would create it in) cannot be written, "{folder}: {system's reason}".
// Nothing when it can. Looks only; creates nothing.
std::optional<std::string> settings_folder_unwritable();

// The start-up's warning for that reason, shown beside the welcome.
std::string settings_unwritable_warning(std::string_view reason);
inline constexpr double SETTINGS_UNWRITABLE_SECONDS = 20.0;

// The path with ".backup" appended to its last component.
platform::Path settings_backup_path(const platform::Path& path);

// Never fails: an absent file gives the defaults; a file that is there but
// cannot be read as UTF-8 or parsed gives the defaults with `load_failed` set,
// which blocks every save of this run so the file survives for repair.
SettingsFile load_settings();

// `load_settings` with what the settings writer may take as known about the
// file read (nothing when there was none, it did not parse or it changed
// while it was read).
struct LoadedSettings {
  SettingsFile file;
  KnownSettingsFile known;
};
LoadedSettings load_settings_known();

// The safe save itself (no status line, no log): refuses after a failed
// load, checks its own text reads back, refuses an existing file it cannot
// read or parse or that is read-only, keeps the one-time backup and replaces
// the file atomically. What `known` holds is not checked again (a file
// unchanged since, a record equal to its own), and a file the writer wrote
// itself that already holds the snapshot is not written again. Runs on the
// settings writer's thread.
Status save_settings_file(const SettingsSnapshot& snapshot, KnownSettingsFile& known);

// What a save writes now: the path, the record and the bookmarks, taken
// without copying the kept lines or the bookmarks.
template <class State>
SettingsSnapshot settings_snapshot(const State& state) {
  return {settings_path(), state.settings, SharedList<Bookmark>(state.bookmarks)};
}

// Publishes what a close would save now, for the end a quit signal brings
// when the main thread is held up (settings_writer.h): before each frame's
// drawing and before a long wait. Copies only when the record or the
// bookmarks differ from what was published last, so a frame pays a
// comparison. Main thread.
template <class State>
void publish_closing_save(const State& state) {
  const std::shared_ptr<const SettingsSnapshot> last = CLOSING_SAVE.get();
  if (last && last->settings == state.settings && last->bookmarks == state.bookmarks) return;
  CLOSING_SAVE.store(std::make_shared<const SettingsSnapshot>(settings_snapshot(state)));
}

// Asks for a save that the frame loop does not wait for (the autosave, a
// bookmark added or deleted): cancels a pending autosave and hands the
// record and bookmarks to the writer thread; `take_settings_saves` shows how
// it ended. After a failed load the save is refused at once: the warning is
// logged and the status line shows the failure (the note's, or
// SETTINGS_SAVE_FAILED_TEXT) now.
template <class State>
void request_settings_save(State& state, std::optional<SaveNote> note = std::nullopt) {
  state.autosave_countdown = 0.0;
  if (state.settings.load_failed) {
    log_settings_save_failure(SETTINGS_LOAD_FAILED_TEXT);
    if (note) state.status.show(note->failed, note->failed_seconds);
    else state.status.show(std::string(SETTINGS_SAVE_FAILED_TEXT), SETTINGS_SAVE_FAILED_SECONDS);
    return;
  }
  state.settings_saves.ask(settings_snapshot(state), std::move(note));
}

// Once a frame: shows how the saves asked for have ended (settings_writer.h).
template <class State>
void take_settings_saves(State& state) {
  (void)state.settings_saves.take(state.status);
}

// The safe save, waited for: for quitting and restarting, where the file
// must be in place before the process goes on. Cancels a pending autosave,
// waits for the saves asked for earlier, saves, and returns whether the new
// file is in place; on failure it has logged "could not save settings: {}"
// and put SETTINGS_SAVE_FAILED_TEXT on the status line for 5 s, and the
// settings file on disk is unchanged.
template <class State>
bool save_settings(State& state) {
  request_settings_save(state);
  if (state.settings.load_failed) return false;
  state.settings_saves.wait();
  return state.settings_saves.take(state.status).value_or(false);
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
