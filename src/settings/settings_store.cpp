#include "settings/settings_store.h"

#include <sys/stat.h>

#include <filesystem>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "settings/user_text_file.h"

namespace orvessa {

namespace fs = std::filesystem;

namespace {

using Stamp = KnownSettingsFile::Stamp;

// The file's stamp on disk (links followed, as the reads follow them).
std::optional<Stamp> stamp_of(const platform::Path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Stamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
               int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec,
               int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// Whether the file at `path` is the one this writer put there last and that
// nobody has touched since.
bool is_known(const KnownSettingsFile& known, const platform::Path& path) {
  if (known.path != path) return false;
  const std::optional<Stamp> now = stamp_of(path);
  return now && *now == known.stamp;
}

// The file that is there now, as far as the save needs it.
struct Existing {
  bool present = false;
  std::optional<std::string> bytes;  // read only when the backup needs them
};

Result<std::string> read_existing(const platform::Path& path) {
  UserTextFile file = read_user_text_file(path);
  if (file.state != UserFileState::Read) return fail("Existing settings could not be read; file unchanged");
  return std::move(file.text);
}

Status refuse_read_only(const platform::Path& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec) return fail(ec.message());
  constexpr fs::perms any_write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if ((st.permissions() & any_write) == fs::perms::none) {
    return fail("Existing settings are read-only; file unchanged");
  }
  return {};
}

// Refuses anything it cannot fully understand: a file we cannot read or parse
// may hold the user's only copy of their bookmarks. The file this writer put
// in place and nobody touched since parses: it is not read again.
Result<Existing> check_existing(const platform::Path& path, bool known) {
  if (known) {
    if (Status st = refuse_read_only(path); !st) return std::move(st).take_error();
    return Existing{true, std::nullopt};
  }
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
  if (Status st = refuse_read_only(path); !st) return std::move(st).take_error();
  return Existing{true, std::move(file.text)};
}

// Keeps the first settings file we ever replace; an older backup is never
// rewritten. The existing file's bytes are read only when they are needed.
Status preserve_backup(const platform::Path& path, Existing& existing) {
  const platform::Path backup = settings_backup_path(path);
  std::error_code ec;
  if (!existing.bytes && fs::is_regular_file(backup, ec)) return {};
  if (!existing.bytes) {
    Result<std::string> bytes = read_existing(path);
    if (!bytes) return std::move(bytes).take_error();
    existing.bytes = std::move(bytes).value();
  }
  platform::OpenResult opened = platform::create_new_for_write(backup);
  if (opened.error) {
    if (opened.error == std::errc::file_exists && fs::is_regular_file(backup, ec)) return {};
    return fail(fmt::format("Settings backup could not be preserved: {}", opened.error.message()));
  }
  std::error_code e = opened.file.write_all(*existing.bytes);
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

}  // namespace

Status save_settings_file(const SettingsSnapshot& snapshot, KnownSettingsFile& known) {
  const platform::Path& path = snapshot.path;
  const Settings& settings = snapshot.settings;
  if (settings.load_failed) return fail(std::string(SETTINGS_LOAD_FAILED_TEXT));
  const bool unchanged_on_disk = is_known(known, path);
  const bool same_records = known.path && known.settings == settings && known.bookmarks == snapshot.bookmarks;
  // The file holds the very text this save would write.
  if (unchanged_on_disk && known.written && same_records) return {};

  const std::string text = write_settings(settings, snapshot.bookmarks);
  // A non-finite number or a NUL in a name would make a file we cannot read
  // back; records read from a file or checked before have neither.
  if (!same_records) {
    if (Result<SettingsFile> back = parse_settings(text); !back) return std::move(back).take_error();
  }

  Result<Existing> existing = check_existing(path, unchanged_on_disk);
  if (!existing) return std::move(existing).take_error();

  const platform::Path parent = path.parent_path();
  if (parent.empty()) return fail("Settings directory unavailable");
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return fail(ec.message());

  if (existing->present) {
    if (Status st = preserve_backup(path, *existing); !st) return st;
  }
  if (std::error_code e = platform::write_file_atomic(path, text)) return fail(e.message());
  known = {path, stamp_of(path).value_or(Stamp{}), settings, snapshot.bookmarks, true};
  return {};
}

void log_settings_save_failure(std::string_view reason) {
  log::warn("orvessa::sim", "could not save settings: {}", reason);
}

platform::Path settings_path() { return platform::join_path(platform::user_data_dir(), "settings.cfg"); }

std::optional<std::string> settings_folder_unwritable() {
  const platform::Path path = settings_path();
  const platform::WritableCheck check =
      platform::writable_on_the_way(path.has_parent_path() ? path.parent_path() : platform::Path("."));
  if (!check.error) return std::nullopt;
  return fmt::format("{}: {}", check.checked.string(), check.error.message());
}

std::string settings_unwritable_warning(std::string_view reason) {
  return fmt::format("Settings cannot be saved ({}) - changes and bookmarks last only until Orvessa closes.",
                     reason);
}

platform::Path settings_backup_path(const platform::Path& path) {
  platform::Path out = path;
  out += ".backup";
  return out;
}

LoadedSettings load_settings_known() {
  const platform::Path path = settings_path();
  const std::optional<Stamp> before = stamp_of(path);
  UserTextFile file = read_user_text_file(path);
  LoadedSettings out;
  switch (file.state) {
    case UserFileState::Absent:
      return out;
    case UserFileState::Unreadable:
      out.file.settings.load_failed = true;
      return out;
    case UserFileState::Read:
      break;
  }
  Result<SettingsFile> parsed = parse_settings(file.text);
  if (!parsed) {
    out.file.settings.load_failed = true;
    return out;
  }
  out.file = std::move(parsed).value();
  if (before && before == stamp_of(path)) {
    out.known = {path, *before, out.file.settings, out.file.bookmarks, false};
  }
  return out;
}

SettingsFile load_settings() { return load_settings_known().file; }

}  // namespace orvessa
