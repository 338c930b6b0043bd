#include "settings/settings_store.h"

#include <filesystem>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/files.h"
#include "settings/user_text_file.h"

namespace orvessa {

namespace fs = std::filesystem;

namespace {

// The file that is there now, as far as the save needs it.
struct Existing {
  bool present = false;
  std::string bytes;
};

// Refuses anything it cannot fully understand: a file we cannot read or parse
// may hold the user's only copy of their bookmarks.
Result<Existing> check_existing(const platform::Path& path) {
  UserTextFile file = read_user_text_file(path);
  switch (file.state) {
    case UserFileState::Absent:
      return Existing{};
    case UserFileState::Unreadable:
      return fail("Existing settings could not be read; file unchanged");
    case UserFileState::Read:
      break;
  }
  if (Result<SettingsFile> parsed = parse_settings(file.text); !parsed) return std::move(parsed).take_error();
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return fail(ec.message());
  constexpr fs::perms any_write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((st.permissions() & any_write) == fs::perms::none) {
    return fail("Existing settings are read-only; file unchanged");
  }
  return Existing{true, std::move(file.text)};
}

// Keeps the first settings file we ever replace; an older backup is never rewritten.
Status preserve_backup(const platform::Path& path, std::string_view bytes) {
  const platform::Path backup = settings_backup_path(path);
  platform::OpenResult opened = platform::create_new_for_write(backup);
  if (opened.error) {
    std::error_code ec;
    if (opened.error == std::errc::file_exists && fs::is_regular_file(backup, ec)) return {};
    return fail(fmt::format("Settings backup could not be preserved: {}", opened.error.message()));
  }
  std::error_code e = opened.file.write_all(bytes);
  if (!e) e = opened.file.sync();
  if (!e) e = opened.file.close();
  if (e) {
    opened.file.close();
    std::error_code ignored;
    fs::remove(backup, ignored);  // a partial backup is worse than none
    return fail(e.message());
  }
  return {};
}

Status save_to(const platform::Path& path, const Settings& settings, std::span<const Bookmark> bookmarks) {
  if (settings.load_failed) return fail(std::string(SETTINGS_LOAD_FAILED_TEXT));
  const std::string text = write_settings(settings, bookmarks);
  // A non-finite number or a NUL in a name would make a file we cannot read back.
  if (Result<SettingsFile> back = parse_settings(text); !back) return std::move(back).take_error();

  Result<Existing> existing = check_existing(path);
  if (!existing) return std::move(existing).take_error();

  const platform::Path parent = path.parent_path();
  if (parent.empty()) return fail("Settings directory unavailable");
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return fail(ec.message());

  if (existing->present) {
    if (Status st = preserve_backup(path, existing->bytes); !st) return st;
  }
  if (std::error_code e = platform::write_file_atomic(path, text)) return fail(e.message());
  return {};
}

}  // namespace

platform::Path settings_path() { return platform::join_path(platform::user_data_dir(), "settings.cfg"); }

platform::Path settings_backup_path(const platform::Path& path) {
  platform::Path out = path;
  out += ".backup";
  return out;
}

SettingsFile load_settings() {
  UserTextFile file = read_user_text_file(settings_path());
  SettingsFile defaults;
  switch (file.state) {
    case UserFileState::Absent:
      return defaults;
    case UserFileState::Unreadable:
      defaults.settings.load_failed = true;
      return defaults;
    case UserFileState::Read:
      break;
  }
  Result<SettingsFile> parsed = parse_settings(file.text);
  if (!parsed) {
    defaults.settings.load_failed = true;
    return defaults;
  }
  return std::move(parsed).value();
}

bool save_settings(const Settings& settings, std::span<const Bookmark> bookmarks, double& autosave_countdown,
                   StatusMessage& status) {
  autosave_countdown = 0.0;
  Status saved = save_to(settings_path(), settings, bookmarks);
  if (saved) return true;
  log::warn("orvessa::sim", "could not save settings: {}", saved.error());
  status.show(std::string(SETTINGS_SAVE_FAILED_TEXT), SETTINGS_SAVE_FAILED_SECONDS);
  return false;
}

}  // namespace orvessa
