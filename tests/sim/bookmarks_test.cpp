/*
 * Follows a bookmark from its name to its use as a camera place. Adding one starts a save whose
 * result reaches the sim when take_settings_saves runs, so the restart test waits for the save
 * before it reads the status line, then builds a second sim from the stored file. Damaged
 * orientations and offsets are mended by bookmark_place on the way out, which leaves the bookmark
 * itself unchanged.
 */
#include "sim/bookmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "settings/settings_store.h"
#include "sim_fixture.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::SimFixture;

// A per-user folder of its own for each test.
struct BookmarkFolder {
  // Must stay above appdata, whose initialiser reads this path: members are initialised in the
  // order of their declaration.
  test::TempDir home;
  test::ScopedEnv appdata{"APPDATA", home.path().string()};
};

const ObjectId SUN = ObjectId::builtin(0);

TEST(Bookmarks, NamesFromTheSelectionOrThePlace) {
  struct Case {
    const char* name;
    std::function<void(Sim&)> setup;
    std::string expected;
  };
  const std::string long_name(50, 'x');
  // Nothing selected, no system, `z` light-years from the galactic centre.
  const auto away_at = [](double z) {
    return [z](Sim& s) {
      s.selection.reset();
      s.system.reset();
      s.camera = cell_pos_from_light_years({0.0, 0.0, z});
    };
  };
  // The 50 characters of the long name and the 10 of " - 2026-03" make up the limit of 60. In the
  // row after it the bytes \xc3\xa9 count as one character, so 61 bytes fit. In the last row
  // 3.2e11 s is about 10140 years after J2000, and the five-digit year costs the date its last
  // digit.
  for (const Case& c : {
           Case{"Earth selected", [](Sim&) {}, "Earth - 2026-03-05"},
           Case{"nothing selected near Earth", [](Sim& s) { s.selection.reset(); }, "Sun system - 2026-03-05"},
           Case{"between the stars", away_at(20000.0), "Interstellar space - 2026-03-05"},
           Case{"beyond the galaxy", away_at(90000.0), "Intergalactic space - 2026-03-05"},
           Case{"a long name is cut at 60 characters, inside the date",
                [&](Sim& s) { s.system->bodies[3].name = long_name; },
                long_name + " - 2026-03"},
           Case{"characters, not bytes",
                [&](Sim& s) { s.system->bodies[3].name = std::string(25, 'a') + "\xc3\xa9" + std::string(24, 'b'); },
                std::string(25, 'a') + "\xc3\xa9" + std::string(24, 'b') + " - 2026-03"},
           Case{"after the year 9999 the date is the first 10 bytes",
                [](Sim& s) { s.time = 3.2e11; }, "Earth - 12140-05-2"},
       }) {
    SCOPED_TRACE(c.name);
    SimFixture f;
    f.sim.time = test::START_UNIX_TIME - J2000_UNIX_S + 3600.0;
    f.frame();
    c.setup(f.sim);
    EXPECT_EQ(bookmark_name(f.sim), c.expected);
  }
}

TEST(Bookmarks, AddedSavedAndReadBackAfterARestart) {
  // Declared before the fixture, so APPDATA points to the temporary folder before the sim exists
  // and until it is gone.
  const BookmarkFolder folder;
  SimFixture f;
  f.frame();
  f.sim.settings.start_at_now = false;
  add_bookmark(f.sim);
  f.sim.time += 86400.0;
  add_bookmark(f.sim);
  ASSERT_EQ(f.sim.bookmarks.size(), 2u);
  EXPECT_FALSE(f.sim.status.text && f.sim.status.text->starts_with("Bookmarked")) << "said once the save has ended";
  f.sim.settings_saves.wait();
  take_settings_saves(f.sim);  // as the next frame does
  const Bookmark& b = f.sim.bookmarks.back();
  EXPECT_EQ(b.name, "Earth - 2026-03-06");
  EXPECT_EQ(f.sim.bookmarks.front().name, "Earth - 2026-03-05");
  EXPECT_EQ(b.position, f.sim.camera);
  EXPECT_EQ(b.orientation, f.sim.orientation);
  EXPECT_EQ(b.time, f.sim.time);
  EXPECT_EQ(*f.sim.status.text, "Bookmarked: Earth - 2026-03-06");
  EXPECT_EQ(f.sim.status.seconds_left, 3.0);

  // A fresh start reads them back; with start_at_now off the clock starts at the last one.
  SettingsFile loaded = load_settings();
  // Compared before the moves below take the contents of loaded. The equality is exact, so the
  // stored doubles must come back without loss.
  EXPECT_EQ(loaded.bookmarks, f.sim.bookmarks);
  SimStart start;
  start.settings = std::move(loaded.settings);
  start.settings.check_updates = false;
  start.bookmarks = std::move(loaded.bookmarks);
  // About 11.6 days past the start, unlike either bookmark's time, so a clock that ignored the
  // last bookmark would show.
  start.time = test::START_TIME + 1e6;
  start.now = std::chrono::steady_clock::now();
  const Sim restarted = build_initial_sim(std::move(start));
  EXPECT_EQ(restarted.bookmarks, f.sim.bookmarks);
  EXPECT_EQ(restarted.time, f.sim.bookmarks.back().time);
}

TEST(Bookmarks, AFailedSaveKeepsTheBookmarkForTheSession) {
  const BookmarkFolder folder;
  SimFixture f;
  f.frame();
  f.sim.settings.load_failed = true;  // every save of this run is refused
  // The refusal is reported within this call, so there is no save to wait for.
  add_bookmark(f.sim);
  ASSERT_EQ(f.sim.bookmarks.size(), 1u);
  EXPECT_EQ(*f.sim.status.text,
            "Bookmarked Earth - 2026-03-05 for this session only - settings could not be saved, so it will not "
            "survive a restart.");
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);
  EXPECT_TRUE(load_settings().bookmarks.empty());
}

TEST(Bookmarks, ABrokenStoredPlaceIsRepairedWhereItIsUsed) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::array<double, 4> stored;
    Quat expected;
  };
  const double h = std::sqrt(0.5);
  // Squaring 1e-200 gives 0 and squaring 1e300 gives infinity, so these two rows fail if the
  // length is a plain root of the sum of squares. {0, 3, 0, 3} has length 4.243, and 3 / 4.243 =
  // 0.7071 = h.
  for (const Case& c : {
           Case{"unit", {0.0, h, 0.0, h}, {0.0, h, 0.0, h}},
           Case{"zero", {0.0, 0.0, 0.0, 0.0}, QUAT_IDENTITY},
           Case{"not normalised", {0.0, 3.0, 0.0, 3.0}, {0.0, h, 0.0, h}},
           Case{"tiny", {0.0, 1e-200, 0.0, 1e-200}, {0.0, h, 0.0, h}},
           Case{"huge", {0.0, 1e300, 0.0, 1e300}, {0.0, h, 0.0, h}},
           Case{"not a number", {NaN, 0.0, 0.0, 1.0}, QUAT_IDENTITY},
       }) {
    SCOPED_TRACE(c.name);
    Bookmark b;
    b.orientation = c.stored;
    b.position.cell = {5, -2, 7};
    // A cell is 1e12 wide and an offset belongs in [0, 1e12). -1 borrows one cell (5 to 4), 2.5e12
    // carries two (-2 to 0) and leaves 0.5e12, and 4 stays.
    b.position.offset = {-1.0, 2.5e12, 4.0};
    b.time = 1234.5;
    const Bookmark as_read = b;
    const BookmarkPlace place = bookmark_place(b);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(place.orientation[k], c.expected[k], 1e-15);
    EXPECT_EQ(place.position.cell, (std::array<int64_t, 3>{4, 0, 7}));
    EXPECT_EQ(place.position.offset, (std::array<double, 3>{1e12 - 1.0, 0.5e12, 4.0}));
    EXPECT_EQ(place.time, 1234.5);
    // Compared as bytes because a NaN is unequal to itself, which would fail the "not a number"
    // row under ==.
    EXPECT_EQ(std::memcmp(&b.orientation, &as_read.orientation, sizeof b.orientation), 0);
    EXPECT_EQ(b.position, as_read.position) << "the stored bookmark stays as read";
  }
}

}  // namespace
}  // namespace orvessa
