#pragma once
// settings.cfg is written on a "settings-writer" thread, so that a save never
// holds up a frame however long the file is: the event loop hands over its
// record and bookmarks (shared, not copied) and goes on; the writer runs the
// safe save of settings_store.h, one save at a time and in order, skipping
// saves that a newer one has made stale, and answers over a channel that the
// frame update polls. Quitting waits for the saves asked for.
//
// When a quit signal finds the main thread held up (platform/quit_signal.h),
// the quit watcher saves instead what the main thread last published as the
// close's save, never at the same time as the writer.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/result.h"
#include "base/slot.h"
#include "base/status_message.h"
#include "platform/paths.h"
#include "settings/bookmark.h"
#include "settings/settings.h"
#include "settings/shared_list.h"

namespace orvessa {

// What one save writes, and where.
struct SettingsSnapshot {
  platform::Path path;
  Settings settings;
  SharedList<Bookmark> bookmarks;
};

// What one writer knows of the settings file: its path, its stamp on disk
// and the record and bookmarks it holds, read at start-up or put there by the
// writer. While the file still has that stamp it is known to parse; a record
// and bookmarks equal to these came from a parse or passed the read-back
// check, so they read back; and when the writer wrote the file itself, a save
// of them has nothing to write.
struct KnownSettingsFile {
  struct Stamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::optional<platform::Path> path;  // nothing: no file known
  Stamp stamp;
  Settings settings;
  SharedList<Bookmark> bookmarks;
  bool written = false;  // the file holds exactly what `write_settings` makes of them
};

// A caller's own words for the end of its save (the bookmark command): shown
// in place of the usual failure text, and on success, where a save usually
// shows nothing.
struct SaveNote {
  std::string saved;
  double saved_seconds = STATUS_SECONDS_DEFAULT;
  std::string failed;
  double failed_seconds = STATUS_SECONDS_DEFAULT;
};

// How the saves asked for up to `up_to` ended: the newest of them was written
// (or found already on disk), or failed for `failure`.
struct SaveOutcome {
  uint64_t up_to = 0;
  std::optional<std::string> failure;
};

// One save handed to the writer: saves are numbered from 1 in the order asked.
struct SaveRequest {
  uint64_t number = 0;
  SettingsSnapshot snapshot;
};

struct SettingsWriterShared;  // settings_writer.cpp

// The simulation's saves and the writer thread behind them. Main thread only.
class SettingsSaves {
 public:
  SettingsSaves() = default;
  // Waits for the saves already asked for, so that none is still writing
  // after its owner is gone.
  ~SettingsSaves();
  SettingsSaves(SettingsSaves&&) noexcept;
  SettingsSaves& operator=(SettingsSaves&&) noexcept;
  SettingsSaves(const SettingsSaves&) = delete;
  SettingsSaves& operator=(const SettingsSaves&) = delete;

  // What the start-up read, for the writer to take as known; before the first save.
  void know(KnownSettingsFile file) { seed_ = std::move(file); }
  // Hands a save to the writer (started with the first one) and returns.
  void ask(SettingsSnapshot snapshot, std::optional<SaveNote> note = std::nullopt);
  // Blocks until every save asked for so far has ended. For quitting and
  // restarting, never for a frame.
  void wait();
  // Applies the saves that ended since the last call: a failure is logged
  // ("could not save settings: {}") and shown for 5 s as
  // SETTINGS_SAVE_FAILED_TEXT or its note's text; a note's success text is
  // shown. Whether the newest of them put its file in place; nothing when
  // none ended.
  std::optional<bool> take(StatusMessage& status);
  // Saves asked for that have not been taken yet.
  bool pending() const { return taken_ < asked_; }

 private:
  std::shared_ptr<SettingsWriterShared> shared_;  // with the writer thread
  Sender<SaveRequest> requests_;  // empty while no writer thread runs
  Receiver<SaveOutcome> outcomes_;
  std::deque<std::pair<uint64_t, SaveNote>> notes_;  // by save number, oldest first
  KnownSettingsFile seed_;  // handed to the writer when it starts
  uint64_t asked_ = 0;  // saves asked for, numbered from 1
  uint64_t taken_ = 0;  // the newest save whose outcome was taken
};

// What a close would save now, published by the main thread
// (publish_closing_save, settings_store.h); empty until the start-up has read
// the settings, and in render-test mode.
ORV_SLOT(SettingsSnapshot, CLOSING_SAVE);

// Held around every save of settings.cfg, so that the quit watcher's save
// never meets the writer's on the same file. Any thread; never destroyed
// (the watcher keeps it until the process ends).
std::timed_mutex& settings_save_lock();

// How long the quit watcher's save waits for a save of the writer's that is
// under way: one is written and flushed in a fraction of it, so a save still
// under way after it is held by a disk that stopped answering. With the grace
// before it and the watcher's own save after it, well within the time the
// main thread gives the watcher's end (platform/quit_signal.cpp).
inline constexpr std::chrono::milliseconds CLOSING_SAVE_WAIT{2000};

// The quit watcher's save, on its thread, right before the process ends: the
// published snapshot (nothing when none was published), once the writer's
// save under way has ended, and no save of the writer's after it. The file is
// checked afresh, as the writer checks a file it did not write: what the
// writer knows of it belongs to the writer's thread.
[[nodiscard]] Status save_closing_snapshot();

}  // namespace orvessa
