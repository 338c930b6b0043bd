// Every action of the interface against the state the program starts in, one
// row per case from a fresh state, and the network actions that start their
// workers.
#include "sim/ui_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "base/splitmix.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "offline.h"
#include "sim_fixture.h"
#include "support/https_server.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::SimFixture;

// Put on the status line before a row's actions run, so a row that expects it afterwards shows
// that its actions displayed no message.
constexpr std::string_view EARLIER = "(earlier message)";

// The quaternion is stored as given, not normalised, which lets a row hold one whose length is not
// 1.
Bookmark bookmark(std::string name, double ly_x, std::array<double, 4> q, double time) {
  return Bookmark{std::move(name), cell_pos_from_light_years({ly_x, 0.0, 0.0}), q, time};
}

// What the settings file on disk holds.
SettingsFile saved_file() {
  // A file that is missing or does not parse is reported as a failure, and the caller then gets
  // default contents, so its own comparisons still run instead of reading a failed result.
  Result<SettingsFile> file = parse_settings(test::read_text(settings_path()));
  EXPECT_TRUE(file.ok());
  return file.ok() ? *file : SettingsFile{};
}

// The fields some rows compare with their values before the actions.
struct Before {
  // The row loop fills this struct by position, so the order of the fields has to match the
  // initialiser there.
  CellPos camera;
  double time = 0.0;
  std::vector<Bookmark> bookmarks;
  Settings settings;
  std::optional<Target> follow_target;
};

// Hands over the whole list in one call, as the actions of a single frame; a later action
// therefore sees what an earlier one changed.
void apply(Sim& sim, std::vector<UiAction> actions) { apply_ui_actions(sim, actions); }

// Each row gets a new fixture, and its actions run between a setup and a check. APPDATA points
// into a temporary folder for the whole test, so the settings file that the rows write, read and
// remove is the test's own.
TEST(UiActions, EveryActionOfTheTable) {
  const test::TempDir home;
  const test::ScopedEnv appdata("APPDATA", home.path().string());

  struct Row {
    std::string name;
    std::vector<UiAction> actions;
    // Runs after the loop has opened the menu and shown EARLIER, and before the Before copy is
    // taken, so what it changes counts as the state before the actions.
    std::function<void(Sim&)> setup;
    std::function<void(const Before&, const Sim&)> check;
    std::string status;                                  // afterwards; EARLIER when none shown
  };
  const auto nothing = [](Sim&) {};
  const auto two_bookmarks = [](Sim& s) {
    // Set in memory without saving, so a settings file found afterwards comes from the row's
    // actions. The second entry has a quaternion of length 2 and a negative time, for the row that
    // jumps to it.
    s.bookmarks = {bookmark("First", 100.0, {0.0, 0.0, 0.0, 1.0}, 1000.0),
                   bookmark("Second", -2000.0, {0.0, 0.0, 0.0, 2.0}, -5.0e8)};
  };
  using A = UiAction;
  const std::vector<Row> rows = {
      {"close the menu", {{A::CloseMenu}}, nothing, [](const Before&, const Sim& s) { EXPECT_FALSE(s.menu_open); },
       std::string(EARLIER)},
      {"a setting changed", {{A::SettingChanged}}, nothing,
       [](const Before&, const Sim& s) {
         EXPECT_EQ(s.autosave_countdown, AUTOSAVE_DELAY_S);
         EXPECT_TRUE(s.menu_open);
       },
       std::string(EARLIER)},
      {"a setting changed, then reset to defaults",
       {{A::SettingChanged}, {A::ResetSettings}},
       [](Sim& s) {
         // Field of view and bloom must go back to their defaults, while the seed and the unknown
         // line must survive the reset. The countdown is already running at 0.2 s, and the two
         // actions must leave it at the full delay.
         s.settings.fov = 100.0;
         s.settings.bloom = 0.0;
         s.settings.universe_seed = 4242;
         s.settings.kept_lines = {"future_key = 3"};
         s.autosave_countdown = 0.2;
       },
       [](const Before&, const Sim& s) {
         Settings want;
         want.universe_seed = 4242;
         want.kept_lines = {"future_key = 3"};
         want.check_updates = s.settings.check_updates;  // compared on its own below
         EXPECT_EQ(s.settings, want);
         EXPECT_TRUE(s.settings.check_updates) << "its default";
         EXPECT_EQ(s.autosave_countdown, AUTOSAVE_DELAY_S) << "one countdown, not two";
       },
       "Settings reset to defaults"},
      {"add a bookmark", {{A::AddBookmark}}, two_bookmarks,
       [](const Before&, const Sim& s) {
         // An ASSERT leaves just this lambda: the indexing below is skipped, but the status check
         // and the remaining rows still run.
         ASSERT_EQ(s.bookmarks.size(), 3u);
         EXPECT_EQ(s.bookmarks[2].position, s.camera);
         EXPECT_EQ(saved_file().bookmarks.size(), 3u);
       },
       ""},
      {"go to a bookmark past the end only closes the menu", {{A::GoToBookmark, 2}}, two_bookmarks,
       [](const Before& before, const Sim& s) {
         // With two bookmarks the valid indices are 0 and 1, so 2 is the first one out of range.
         // The menu closes all the same, but nothing about the place or the time changes.
         EXPECT_FALSE(s.menu_open);
         EXPECT_EQ(s.camera, before.camera);
         EXPECT_EQ(s.time, before.time);
         EXPECT_TRUE(s.system);
         EXPECT_EQ(s.follow_target, before.follow_target);
       },
       std::string(EARLIER)},
      {"go to a bookmark",
       {{A::GoToBookmark, 1}},
       [&](Sim& s) {
         two_bookmarks(s);
         // Motion, autopilot, nearest star and sky flag get values that the jump has to replace;
         // otherwise the checks could pass on a state that was never touched.
         s.velocity = {10.0, 0.0, 0.0};
         s.autopilot.target = StarTarget{ObjectId::builtin(3)};
         s.nearest_star = NearestStar{0, 0.1};
         s.sky_restart = false;
       },
       [](const Before& before, const Sim& s) {
         EXPECT_FALSE(s.menu_open);
         EXPECT_EQ(s.camera, before.bookmarks[1].position);
         // The stored {0, 0, 0, 2} has length 2, so the camera gets {0, 0, 0, 1}. The bookmark
         // itself keeps the 2, as the comparison of the lists below shows.
         EXPECT_EQ(s.orientation, (Quat{0.0, 0.0, 0.0, 1.0})) << "divided by its length";
         EXPECT_EQ(s.time, -5.0e8);
         EXPECT_EQ(s.velocity, (Vec3d{0.0, 0.0, 0.0}));
         EXPECT_FALSE(s.autopilot.target);
         EXPECT_FALSE(s.follow_target);
         EXPECT_FALSE(s.follow_anchor);
         EXPECT_FALSE(s.nearest_star);
         EXPECT_TRUE(s.sky_restart);
         EXPECT_FALSE(s.system) << "found again at the new place";
         EXPECT_EQ(s.bookmarks, before.bookmarks) << "the stored text stays as read";
       },
       "Jumped to Second"},
      {"delete the last bookmark twice in one frame", {{A::DeleteBookmark, 1}, {A::DeleteBookmark, 1}},
       two_bookmarks,
       [](const Before&, const Sim& s) {
         // The first delete removes Second and leaves one entry, so index 1 is past the end when
         // the second delete runs and First must survive it.
         ASSERT_EQ(s.bookmarks.size(), 1u);
         EXPECT_EQ(s.bookmarks[0].name, "First");
         const SettingsFile file = saved_file();
         ASSERT_EQ(file.bookmarks.size(), 1u);
         EXPECT_EQ(file.bookmarks[0].name, "First");
         EXPECT_TRUE(s.menu_open);
       },
       std::string(EARLIER)},
      {"delete a bookmark past the end", {{A::DeleteBookmark, 5}}, two_bookmarks,
       [](const Before&, const Sim& s) {
         EXPECT_EQ(s.bookmarks.size(), 2u);
         // The loop removes the file before each row, so its existence here would mean that the
         // ignored delete had still asked for a save.
         EXPECT_FALSE(std::filesystem::exists(settings_path())) << "nothing saved";
       },
       std::string(EARLIER)},
      {"screenshot", {{A::TakeScreenshot}}, nothing,
       [](const Before&, const Sim& s) {
         EXPECT_FALSE(s.menu_open);
         EXPECT_TRUE(s.screenshot_requested);
       },
       std::string(EARLIER)},
      // SplitMix64 from state 0 draws 0xe220a8397b1dcdaf first, the
      // generator's published first output: 16294208416658607535.
      {"a new random seed", {{A::NewUniverseSeed}}, [](Sim& s) { s.random_state = 0; },
       [](const Before&, const Sim& s) {
         // The seed is the last nine decimal digits of that output: 16294208416658607535 modulo
         // 1000000000 is 658607535.
         EXPECT_EQ(s.settings.universe_seed, 658607535u);
         // One draw moves the state on by the gamma, here from 0. The next row relies on this: it
         // starts at 0 minus the gamma, which wraps around as unsigned arithmetic does, so its
         // draw mixes a state of exactly 0.
         EXPECT_EQ(s.random_state, SPLITMIX_GAMMA);
         EXPECT_EQ(s.autosave_countdown, AUTOSAVE_DELAY_S);
       },
       std::string(EARLIER)},
      // The finaliser maps 0 to 0: the state that reaches 0 draws seed 0.
      {"a new random seed is never 0", {{A::NewUniverseSeed}}, [](Sim& s) { s.random_state = 0 - SPLITMIX_GAMMA; },
       [](const Before&, const Sim& s) { EXPECT_EQ(s.settings.universe_seed, 1u); }, std::string(EARLIER)},
      {"save and quit",
       {{A::SaveAndQuit}},
       [](Sim& s) {
         // A changed setting with its autosave still 0.3 s away: quitting must write it at once
         // and leave no countdown running.
         s.settings.fov = 75.0;
         s.autosave_countdown = 0.3;
       },
       [](const Before&, const Sim& s) {
         EXPECT_TRUE(s.quit_requested);
         EXPECT_EQ(saved_file().settings.fov, 75.0);
         EXPECT_EQ(s.autosave_countdown, 0.0);
       },
       std::string(EARLIER)},
      {"start the grand tour", {{A::StartTour, 0}}, nothing,
       [](const Before&, const Sim& s) {
         EXPECT_FALSE(s.menu_open);
         EXPECT_EQ(s.tour.index, 0u);
         EXPECT_EQ(s.tour.step, 0u);
         EXPECT_EQ(s.tour.dwell_left, 0.0);
         // Starting a tour just sets up its state; the trip to the first stop has not begun yet.
         EXPECT_FALSE(s.tour.started);
         EXPECT_EQ(s.tour.phase, TourPhase::Flying);
       },
       "Guided tour: Grand tour of the Solar System - Esc stops it"},
      {"start the last tour", {{A::StartTour, 4}}, nothing,
       [](const Before&, const Sim& s) { EXPECT_EQ(s.tour.index, 4u); }, "Guided tour: Small worlds - Esc stops it"},
      {"start tour 5 does nothing at all", {{A::StartTour, 5}}, nothing,
       [](const Before&, const Sim& s) {
         // Five tours have indices 0 to 4, so 5 is the first one out of range. Unlike a bookmark
         // index past the end, it leaves the menu open.
         EXPECT_TRUE(s.menu_open);
         EXPECT_EQ(s.tour.phase, TourPhase::None);
       },
       std::string(EARLIER)},
      {"stop the tour",
       {{A::StopTour}},
       [](Sim& s) {
         s.tour.phase = TourPhase::Dwelling;
         s.autopilot.target = StarTarget{ObjectId::builtin(3)};
       },
       [](const Before&, const Sim& s) {
         // Stopping also cancels the trip in progress. No message appears here, whereas Esc during
         // a tour shows "Tour stopped".
         EXPECT_EQ(s.tour.phase, TourPhase::None);
         EXPECT_FALSE(s.autopilot.target);
       },
       std::string(EARLIER)},
      {"codes not in the table", {{11}, {12}, {16}, {19}, {0xffffffffu, 3}}, nothing,
       [](const Before& before, const Sim& s) {
         EXPECT_TRUE(s.menu_open);
         EXPECT_EQ(s.settings, before.settings);
         EXPECT_EQ(s.camera, before.camera);
       },
       std::string(EARLIER)},
  };
  for (const Row& row : rows) {
    // Keeps an earlier row's save from passing for this row's; removing a file that does not exist
    // is no error.
    std::filesystem::remove(settings_path());
    SimFixture f;
    f.sim.menu_open = true;
    f.sim.status.show(std::string(EARLIER));
    row.setup(f.sim);
    // Taken after the setup, so the checks compare with the state the actions started from.
    const Before before{f.sim.camera, f.sim.time, f.sim.bookmarks, f.sim.settings, f.sim.follow_target};
    apply(f.sim, row.actions);
    // The saves the actions asked for end, as the next frames would see them.
    f.sim.settings_saves.wait();
    // Follows the wait, and both come before the check, because several checks read the settings
    // file back from disk.
    take_settings_saves(f.sim);
    // The checks share the loop's lines, so a failure needs the row's name to tell which case it
    // belongs to.
    SCOPED_TRACE(row.name);
    row.check(before, f.sim);
    if (row.status.empty()) continue;  // its own wording, checked elsewhere
    EXPECT_EQ(f.sim.status.text, row.status);
  }
}

// Frames until the updater's worker has answered (about 2 s at most).
void frames_while_busy(SimFixture& f) {
  // At most 400 rounds of 5 ms, or 2 s of sleep. Running out of rounds is not reported here, so
  // callers test the busy flag themselves afterwards.
  for (int i = 0; i < 400 && f.sim.updater.busy; ++i) {
    f.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TEST(UiActions, TheNetworkActionsStartTheirWorkers) {
  const test::Offline o;
  const test::ScopedUpdateConfig config(o.no_host());  // the workers fail at once
  SimFixture f;
  // With no release on offer the action must not start a worker.
  apply(f.sim, {{UiAction::InstallUpdate}});
  EXPECT_FALSE(f.sim.updater.busy) << "no release available";

  apply(f.sim, {{UiAction::CheckForUpdates}});
  EXPECT_TRUE(f.sim.updater.busy);
  EXPECT_EQ(f.sim.updater.status, "Checking for updates...");
  frames_while_busy(f);
  // The install below uses the same busy flag, so a check still running would make its test
  // meaningless; hence an ASSERT.
  ASSERT_FALSE(f.sim.updater.busy);

  // Filled in by hand, because the failed check found no release. The version reappears in the
  // status text below.
  f.sim.updater.available = UpdateInfo{"9.9.9", "https://localhost:9/orvessa-9.9.9", "not a digest", "", 0};
  apply(f.sim, {{UiAction::InstallUpdate}});
  EXPECT_TRUE(f.sim.updater.busy);
  EXPECT_EQ(f.sim.updater.status, "Downloading v9.9.9...");
  frames_while_busy(f);
  EXPECT_FALSE(f.sim.updater.busy);
  // A failed download must end the work without being taken for a finished installation.
  EXPECT_FALSE(f.sim.updater.installed);

  apply(f.sim, {{UiAction::DownloadData}});
  // Tests for "not idle" instead of "downloading", since the worker may already have failed by the
  // time this line runs.
  EXPECT_FALSE(std::holds_alternative<DownloadStatus::Idle>(download_status().state));
  // The data download reports through its own status, not through the updater, so this loop polls
  // it without running frames, again for up to 2 s.
  for (int i = 0; i < 400 && std::holds_alternative<DownloadStatus::Downloading>(download_status().state); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Also catches a timeout, since the state would then still be Downloading.
  EXPECT_TRUE(std::holds_alternative<DownloadStatus::Failed>(download_status().state));
}

}  // namespace
}  // namespace orvessa
