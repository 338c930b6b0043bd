/*
 * Runs loads and saves of settings.cfg against real files in a temporary folder that APPDATA
 * points to. A typical test puts a file in place, loads it into a State, saves, and compares what
 * is on disk with the text expected there. A failed load travels in the settings as load_failed,
 * and saves made from that state must then refuse. A refusal is judged by its return value, the
 * countdown, the status line and the logged warning together. The last tests cover the folder
 * probe, the paths, the autosave countdown and the reset.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "support/system_faults.h"
#include "support/test_support.h"
#include "warning_capture.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// The persistence fields of the simulation state, under its names.
struct State {
  // State is local to this test, so save_settings and apply_reset_to_defaults can only reach it as
  // templates, by member name. Renaming a member they use breaks the build.
  Settings settings;
  std::vector<Bookmark> bookmarks;
  double autosave_countdown = 0.0;
  StatusMessage status;
  SettingsSaves settings_saves;
};

class SettingsStore : public ::testing::Test {
 protected:
  static std::vector<std::string>& warnings() { return test::WarningCapture::lines(); }
  fs::path dir() const { return home_.path() / "Orvessa"; }
  fs::path cfg() const { return dir() / "settings.cfg"; }
  fs::path backup() const { return dir() / "settings.cfg.backup"; }

  State loaded() {
    SettingsFile f = load_settings();
    State s;
    s.settings = std::move(f.settings);
    s.bookmarks = std::move(f.bookmarks);
    return s;
  }

  // Saves and expects the failure path: false, the status line, one warning with `reason`.
  void expect_refused(State& s, std::string_view reason) {
    // Some tests call this more than once, and the exact comparison below would fail on warnings
    // left from an earlier save.
    warnings().clear();
    // Starting above zero shows that a failed save also clears the countdown, so no autosave stays
    // pending after a refusal.
    s.autosave_countdown = 0.6;
    EXPECT_FALSE(save_settings(s));
    EXPECT_EQ(s.autosave_countdown, 0.0);
    EXPECT_EQ(s.status.text, std::string(SETTINGS_SAVE_FAILED_TEXT));
    EXPECT_EQ(s.status.seconds_left, 5.0);
    EXPECT_EQ(warnings(), std::vector<std::string>{"orvessa::sim: could not save settings: " + std::string(reason)});
  }

 private:
  test::WarningCapture warnings_;
  test::TempDir home_;
  // Must come after home_: members are built in declaration order and this one reads home_.path().
  // Destruction runs the other way, so it goes before the folder it names.
  test::ScopedEnv appdata_{"APPDATA", home_.path().string()};
};

Bookmark sample_bookmark() {
  Bookmark b;
  b.name = "Earth - 2026-03-05";
  b.position.cell = {0, 615, 245978};
  b.position.offset = {1.5e11, 2.25, 7e11};
  // These digits survive the save and reload only if numbers are written with full double
  // precision; rounding would break the bookmark comparison.
  b.orientation = {0, 0.7071067811865476, 0, 0.7071067811865476};
  b.time = 8.25e8;
  return b;
}

TEST_F(SettingsStore, WithNoFileTheFirstSaveCreatesFolderAndFileButNoBackup) {
  ASSERT_FALSE(fs::exists(dir()));
  State s = loaded();
  EXPECT_EQ(s.settings, Settings{});
  EXPECT_TRUE(s.bookmarks.empty());

  s.settings.fov = 72.5;
  s.bookmarks.push_back(sample_bookmark());
  s.autosave_countdown = 0.3;
  ASSERT_TRUE(save_settings(s));
  EXPECT_EQ(s.autosave_countdown, 0.0);
  EXPECT_FALSE(s.status.text);
  EXPECT_EQ(read_text(cfg()), write_settings(s.settings, s.bookmarks));
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), {}), 1);  // no temporary file left

  State again = loaded();
  EXPECT_EQ(again.settings, s.settings);
  EXPECT_EQ(again.bookmarks, s.bookmarks);
}

TEST_F(SettingsStore, TheFirstReplacingSaveKeepsTheOldFileOnceAsBackup) {
  fs::create_directories(dir());
  // The mixed line endings and the order of lines differ from what write_settings produces, so a
  // backup equal to this text must be a copy of the bytes, not settings written out again.
  const std::string original = "fov = 80\r\n# mine\nbookmark = x|1|2|3|4|5|6|0|0|0|1|9\n";
  write_text(cfg(), original);
  State s = loaded();
  EXPECT_EQ(s.settings.fov, 80.0);
  EXPECT_EQ(s.settings.kept_lines, std::vector<std::string>{"# mine"});
  ASSERT_EQ(s.bookmarks.size(), 1u);

  ASSERT_TRUE(save_settings(s));
  EXPECT_EQ(read_text(backup()), original);
  // By now the file holds rewritten text, and the new value gives the second save something to
  // write. A backup taken again here would lose the original.
  s.settings.fov = 90;
  ASSERT_TRUE(save_settings(s));
  EXPECT_EQ(read_text(backup()), original);  // never rewritten while it exists
  EXPECT_EQ(read_text(cfg()), write_settings(s.settings, s.bookmarks));
}

TEST_F(SettingsStore, AnOlderBackupIsKeptByteForByte) {
  fs::create_directories(dir());
  write_text(cfg(), "fov = 80\n");
  // This text does not parse as settings, so the save may neither replace it nor depend on its
  // content.
  write_text(backup(), "older backup, not even settings\n");
  State s = loaded();
  ASSERT_TRUE(save_settings(s));
  EXPECT_EQ(read_text(backup()), "older backup, not even settings\n");
}

TEST_F(SettingsStore, AFileThatCannotBeReadOrParsedGivesDefaultsAndBlocksEverySave) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"a malformed line", [](const fs::path& p) { write_text(p, "fov = 80\nbookmark = x\nlabels = no\n"); }},
      {"bytes that are not UTF-8", [](const fs::path& p) { write_text(p, "fov = 80\n# caf\xE9\n"); }},
      {"a folder at the path", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone.cfg", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir());
    fs::create_directories(dir());
    c.make(cfg());
    // symlink_status does not follow links, so the link to nothing is reported as a link and not
    // as a missing file.
    const fs::file_type type_before = fs::symlink_status(cfg()).type();
    const bool is_file = type_before == fs::file_type::regular;
    const std::string before = is_file ? read_text(cfg()) : "";

    State s = loaded();
    EXPECT_TRUE(s.settings.load_failed);
    // Cleared for the comparison only, then set again below because it is what blocks the saves.
    // The first case has a good fov = 80 before its bad line, so equality with the defaults shows
    // that a partly read file is not used.
    s.settings.load_failed = false;
    EXPECT_EQ(s.settings, Settings{});
    EXPECT_TRUE(s.bookmarks.empty());
    s.settings.load_failed = true;

    s.bookmarks.push_back(sample_bookmark());
    expect_refused(s, SETTINGS_LOAD_FAILED_TEXT);
    // A reset must not lift the block, or the next save would replace the file that could not be
    // read with defaults.
    apply_reset_to_defaults(s);
    EXPECT_TRUE(s.settings.load_failed);
    expect_refused(s, SETTINGS_LOAD_FAILED_TEXT);

    EXPECT_EQ(fs::symlink_status(cfg()).type(), type_before);
    if (is_file) {
      EXPECT_EQ(read_text(cfg()), before);
    }
    // Checking through symlink_status also catches a dangling link at the backup path, which
    // exists() on the path alone would report as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(backup())));
  }
  EXPECT_EQ(SETTINGS_LOAD_FAILED_TEXT.size(), 135u);
  EXPECT_EQ(SETTINGS_SAVE_FAILED_TEXT.size(), 81u);
}

TEST_F(SettingsStore, ASaveLeavesAnExistingFileItCannotUseUntouched) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
    std::string reason;
  };
  const Case cases[] = {
      {"edited so that it no longer parses", [](const fs::path& p) { write_text(p, "fov = wide\n"); },
       "Invalid settings value"},
      {"read-only", [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::group_read); },
       "Existing settings are read-only; file unchanged"},
      {"not UTF-8 any more", [](const fs::path& p) { write_text(p, "\xFF\xFE"); },
       "Existing settings could not be read; file unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir());
    State s = loaded();
    ASSERT_TRUE(save_settings(s));  // the file this run wrote
    c.spoil(cfg());
    const std::string before = read_text(cfg());
    // The changed value gives the save something to write, so the refusal comes from the state of
    // the file.
    s.settings.fov = 33;
    expect_refused(s, c.reason);
    EXPECT_EQ(read_text(cfg()), before);
    // The first save had nothing to back up and the refused one must stop before making a backup,
    // so none may exist.
    EXPECT_FALSE(fs::exists(backup()));
  }
}

TEST_F(SettingsStore, AFolderAtTheBackupPathFailsTheSave) {
  // create_directories makes the parents too, so this also creates the folder that settings.cfg is
  // written into next.
  fs::create_directories(backup());
  write_text(cfg(), "fov = 80\n");
  State s = loaded();
  expect_refused(s, "Settings backup could not be preserved: " + std::make_error_code(std::errc::file_exists).message());
  EXPECT_EQ(read_text(cfg()), "fov = 80\n");
}

TEST_F(SettingsStore, ABackupCutShortIsRemovedAndTheFileKept) {
  fs::create_directories(dir());
  // The text is 4012 bytes long against a limit of 1000, so a full copy of it cannot be written.
  // The long comment is a kept line, so the new settings text would not fit either.
  const std::string original = "# " + std::string(4000, 'x') + "\nfov = 80\n";
  write_text(cfg(), original);
  State s = loaded();
  // Declared outside the block so that the checks run after the limit has been lifted.
  bool saved;
  {
    test::ScopedFileSizeLimit small(1000);  // a full disk
    saved = save_settings(s);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(warnings(),
            std::vector<std::string>{"orvessa::sim: could not save settings: " +
                                     std::error_code(EFBIG, std::system_category()).message()});
  EXPECT_FALSE(fs::exists(backup()));
  EXPECT_EQ(read_text(cfg()), original);
}

TEST_F(SettingsStore, NonFiniteNumbersAreNeverWritten) {
  State s = loaded();
  s.settings.fov = std::nan("");
  expect_refused(s, "Invalid settings value");
  // Back to a valid value, so the second refusal can only come from the bookmark.
  s.settings.fov = 60;
  s.bookmarks.push_back(sample_bookmark());
  s.bookmarks.back().orientation[3] = -std::numeric_limits<double>::infinity();
  expect_refused(s, "Invalid bookmark number");
  EXPECT_FALSE(fs::exists(cfg()));
}

// Whether a save can succeed at all is judged at the nearest folder on the
// way to settings.cfg that exists, where the save would make the rest;
// nothing is created by the look.
TEST(SettingsPaths, AFolderThatCannotBeWrittenIsFoundBeforeAnySave) {
  test::TempDir home;
  const test::ScopedEnv appdata("APPDATA", (home / "roaming").string());
  EXPECT_EQ(settings_folder_unwritable(), std::nullopt) << "a folder the save can make";
  EXPECT_FALSE(fs::exists(home / "roaming"));
  fs::create_directories(home / "roaming" / "Orvessa");
  EXPECT_EQ(settings_folder_unwritable(), std::nullopt) << "a folder that is there";
  {
    const test::ReadOnlyFolder read_only(home / "roaming");
    EXPECT_EQ(settings_folder_unwritable(), (home / "roaming" / "Orvessa").string() + ": Read-only file system");
    // With Orvessa gone, the nearest existing folder is roaming itself, and the message names that
    // one.
    fs::remove(home / "roaming" / "Orvessa");
    EXPECT_EQ(settings_folder_unwritable(), (home / "roaming").string() + ": Read-only file system")
        << "the folder the save would be made in";
  }
  write_text(home / "file", "in the way");
  // The parent of this path is a regular file, so the climb to something that exists ends at the
  // file and not at a folder.
  const test::ScopedEnv blocked("APPDATA", (home / "file" / "deeper").string());
  EXPECT_EQ(settings_folder_unwritable(), (home / "file").string() + ": Not a directory");
}

TEST(SettingsPaths, BackupAppendsToTheFileName) {
  // The suffix is added to the whole name; replacing the extension would give settings.backup.
  EXPECT_EQ(settings_backup_path("/a/b/settings.cfg"), fs::path("/a/b/settings.cfg.backup"));
  test::ScopedEnv appdata("APPDATA", "/x");
  EXPECT_EQ(settings_path(), fs::path("/x/Orvessa/settings.cfg"));
}

// Zero means that nothing is pending. With a delay of 0.6, the figure the reset test expects, a
// step of 0.5 leaves about 0.1 and the next step of 0.1 uses it up. Firing only once relies on the
// save setting the countdown back to zero.
TEST(Autosave, CountsDownOnlyWhilePendingAndFiresOnce) {
  double countdown = 0.0;
  EXPECT_FALSE(autosave_due(countdown, 0.1));
  EXPECT_EQ(countdown, 0.0);
  countdown = AUTOSAVE_DELAY_S;
  EXPECT_FALSE(autosave_due(countdown, 0.5));
  EXPECT_TRUE(autosave_due(countdown, 0.1));
  countdown = 0.0;  // what the save does
  EXPECT_FALSE(autosave_due(countdown, 0.1));
}

TEST(Autosave, ResetToDefaultsSchedulesASaveAndSaysSo) {
  State s;
  s.settings.fov = 100;
  s.settings.universe_seed = 9;
  s.bookmarks.push_back(sample_bookmark());
  apply_reset_to_defaults(s);
  EXPECT_EQ(s.settings.fov, 60.0);
  EXPECT_EQ(s.settings.universe_seed, 9u);
  EXPECT_EQ(s.bookmarks.size(), 1u);
  EXPECT_EQ(s.autosave_countdown, 0.6);
  EXPECT_EQ(s.status.text, "Settings reset to defaults");
  EXPECT_EQ(s.status.seconds_left, 3.0);
}

}  // namespace
}  // namespace orvessa
