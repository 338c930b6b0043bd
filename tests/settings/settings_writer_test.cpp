// Saves of settings.cfg made by the writer thread: the frame loop asks and
// goes on while the file is written, the last save of a run waits for the
// ones under way and loses nothing, a save that has nothing new to write does
// not write, and how each save ended reaches the status line.
#include "settings/settings_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/settings_store.h"
#include "support/system_faults.h"
#include "support/test_support.h"
#include "warning_capture.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

// The persistence fields of the simulation state, under its names.
struct State {
  Settings settings;
  SharedList<Bookmark> bookmarks;
  double autosave_countdown = 0.0;
  StatusMessage status;
  SettingsSaves settings_saves;
};

Bookmark mark(std::string name, double time) {
  Bookmark b;
  b.name = std::move(name);
  b.position.cell = {3, -615, 245978};
  b.position.offset = {1.25e11, -2.5, 7.75e11};
  b.orientation = {0.1, 0.7, -0.2, 0.6782329983125268};
  b.time = time;
  return b;
}

SaveNote note(const std::string& name) {
  SaveNote n;
  n.saved = "Bookmarked: " + name;
  n.failed = "Bookmarked " + name + " for this session only";
  n.failed_seconds = 5.0;
  return n;
}

class SettingsWriter : public ::testing::Test {
 protected:
  fs::path cfg() const { return home_.path() / "Orvessa" / "settings.cfg"; }
  SettingsFile on_disk() const {
    Result<SettingsFile> f = parse_settings(test::read_text(cfg()));
    EXPECT_TRUE(f.ok());
    return f.ok() ? *f : SettingsFile{};
  }
  test::WarningCapture warnings_;

 private:
  test::TempDir home_;
  test::ScopedEnv appdata_{"APPDATA", home_.path().string()};

 protected:
  const fs::path home() const { return home_.path(); }
};

TEST_F(SettingsWriter, TheFrameLoopGoesOnWhileTheFileIsWrittenAndTheLastSaveWaitsForIt) {
  State s;
  s.settings.fov = 70;
  s.autosave_countdown = 0.2;
  test::FileWriteFaults::Plan plan;
  plan.hold = true;  // the disk stops answering
  test::FileWriteFaults faults(home(), plan);

  request_settings_save(s);
  EXPECT_EQ(s.autosave_countdown, 0.0);
  ASSERT_TRUE(faults.write_held(10)) << "the writer thread is writing";
  // The quit watcher's save, which takes the same lock, waits for this one.
  std::timed_mutex& lock = settings_save_lock();
  if (lock.try_lock()) {
    lock.unlock();
    ADD_FAILURE() << "the writer writes without its save lock";
  }
  // Meanwhile the frames go on, with changes and saves of their own.
  EXPECT_EQ(s.settings_saves.take(s.status), std::nullopt) << "nothing has ended";
  s.bookmarks.push_back(mark("A", 1e8));
  request_settings_save(s, note("A"));
  s.bookmarks.push_back(mark("B", 2e8));
  request_settings_save(s, note("B"));
  s.settings.fov = 75;
  request_settings_save(s);
  EXPECT_FALSE(fs::exists(cfg()));
  EXPECT_FALSE(s.status.text);

  faults.release();
  // Quitting: the last save waits for those under way, then for its own.
  s.settings.fov = 80;
  EXPECT_TRUE(save_settings(s));
  const SettingsFile saved = on_disk();
  EXPECT_EQ(saved.settings.fov, 80.0);
  EXPECT_EQ(saved.bookmarks, s.bookmarks);
  EXPECT_EQ(s.status.text, "Bookmarked: B") << "every note is answered, in order";
  EXPECT_TRUE(warnings_.lines().empty());
  EXPECT_FALSE(s.settings_saves.pending());
  ASSERT_TRUE(lock.try_lock()) << "the writer still holds its save lock";
  lock.unlock();
}

TEST_F(SettingsWriter, ASaveAskedForIsInPlaceOnceItsOwnerIsGone) {
  {
    State s;
    s.bookmarks.push_back(mark("kept", 3e8));
    request_settings_save(s, note("kept"));
  }
  EXPECT_EQ(on_disk().bookmarks.size(), 1u);
}

TEST_F(SettingsWriter, ASaveOfWhatTheFileHoldsWritesNothing) {
  State s;
  s.bookmarks.push_back(mark("one", 4e8));
  ASSERT_TRUE(save_settings(s));
  {
    // The close of the window and the end of the run save again.
    const test::FileWriteFaults counted(home(), {});
    ASSERT_TRUE(save_settings(s));
    ASSERT_TRUE(save_settings(s));
    EXPECT_EQ(counted.writes(), 0u) << "the same file was written again";
    s.settings.imperial = true;
    ASSERT_TRUE(save_settings(s));
    EXPECT_GT(counted.writes(), 0u);
  }
  EXPECT_TRUE(on_disk().settings.imperial);

  // The file edited by hand meanwhile is read again, however equal the record is.
  test::write_text(cfg(), "fov = wide\n");
  EXPECT_FALSE(save_settings(s));
  EXPECT_EQ(test::read_text(cfg()), "fov = wide\n");
}

// The writer is handed the file the start-up read: saved unchanged, it is
// still written out whole (with the backup of the file it replaces), and a
// file edited after the start is read again before it is replaced.
TEST_F(SettingsWriter, TheFileReadAtTheStartIsReplacedAsAnyOther) {
  fs::create_directories(cfg().parent_path());
  const std::string original = "fov = 80\n# mine\nbookmark = x|1|2|3|4|5|6|0|0|0|1|9\n";
  test::write_text(cfg(), original);
  {
    LoadedSettings read = load_settings_known();
    State s;
    s.settings = read.file.settings;
    s.bookmarks = read.file.bookmarks;
    s.settings_saves.know(std::move(read.known));
    ASSERT_TRUE(save_settings(s));
    EXPECT_EQ(test::read_text(cfg()), write_settings(s.settings, s.bookmarks));
    EXPECT_EQ(test::read_text(cfg().string() + ".backup"), original);
  }
  LoadedSettings read = load_settings_known();
  State s;
  s.settings = read.file.settings;
  s.bookmarks = read.file.bookmarks;
  s.settings_saves.know(std::move(read.known));
  test::write_text(cfg(), "fov = wide\n");
  EXPECT_FALSE(save_settings(s));
  EXPECT_EQ(test::read_text(cfg()), "fov = wide\n");
}

TEST_F(SettingsWriter, AFailedSaveSaysSoWhenItEnds) {
  State s;
  ASSERT_TRUE(save_settings(s));
  fs::permissions(cfg(), fs::perms::owner_read);
  // The bookmark's own words, or the usual ones for a save without a note.
  s.bookmarks.push_back(mark("lost", 5e8));
  request_settings_save(s, note("lost"));
  s.settings_saves.wait();
  EXPECT_EQ(s.settings_saves.take(s.status), false);
  EXPECT_EQ(s.status.text, "Bookmarked lost for this session only");
  EXPECT_EQ(s.status.seconds_left, 5.0);
  s.settings.fov = 30;
  request_settings_save(s);
  s.settings_saves.wait();
  EXPECT_EQ(s.settings_saves.take(s.status), false);
  EXPECT_EQ(s.status.text, std::string(SETTINGS_SAVE_FAILED_TEXT));
  EXPECT_EQ(warnings_.lines(),
            std::vector<std::string>(2, "orvessa::sim: could not save settings: Existing settings are read-only; "
                                        "file unchanged"));
  EXPECT_EQ(on_disk().bookmarks.size(), 0u);
}

}  // namespace
}  // namespace orvessa
