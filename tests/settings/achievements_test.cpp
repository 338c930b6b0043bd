/*
 * Checks how achievements are unlocked, saved and read back as a text file with one "A:" line per
 * achievement and one "P:" line per visited planet. Unlocking changes the sets in memory and saves
 * at once, while visited planets are added directly to their set and need a call to
 * save_achievements. The file tests run in a temporary folder reached through APPDATA and read the
 * captured warnings to see what was reported. Loading also decides whether saving is allowed: a
 * file that could not be read sets file_unreadable, and later saves then leave it alone.
 */
#include "settings/achievements.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_support.h"
#include "warning_capture.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;


// Gives each test its own data folder. Members are built in the order they are declared, so home_
// must stand before appdata_, whose initialiser reads its path; destruction runs the other way
// round, so the folder outlives the variable that points to it.
class AchievementsFile : public ::testing::Test {
 protected:
  static std::vector<std::string>& warnings() { return test::WarningCapture::lines(); }
  fs::path dir() const { return home_.path() / "Orvessa"; }
  fs::path file() const { return dir() / "achievements.txt"; }

 private:
  test::WarningCapture warnings_;
  test::TempDir home_;
  test::ScopedEnv appdata_{"APPDATA", home_.path().string()};
};

TEST_F(AchievementsFile, UnlockingSavesOnceAndReturnsTheTitleOnce) {
  Achievements a = load_achievements();
  EXPECT_EQ(a, Achievements{});
  EXPECT_FALSE(is_achievement_unlocked(a, "FIRST_FLIGHT"));

  EXPECT_EQ(unlock_achievement(a, "FIRST_FLIGHT"), "Liftoff");
  EXPECT_EQ(read_text(file()), "A:FIRST_FLIGHT\n");
  EXPECT_TRUE(is_achievement_unlocked(a, "FIRST_FLIGHT"));

  write_text(file(), "marker\n");  // shows whether anything writes the file again
  EXPECT_EQ(unlock_achievement(a, "FIRST_FLIGHT"), std::nullopt);
  // Ids are compared with their case, and an unknown id is neither stored nor saved. The marker
  // text and the size of 1 show that these calls had no effect.
  EXPECT_EQ(unlock_achievement(a, "first_flight"), std::nullopt);
  EXPECT_EQ(unlock_achievement(a, "NO_SUCH_THING"), std::nullopt);
  EXPECT_EQ(read_text(file()), "marker\n");
  EXPECT_EQ(a.unlocked.size(), 1u);
}

TEST_F(AchievementsFile, EverythingRoundTripsInByteOrderThroughAnAtomicWrite) {
  Achievements a;
  EXPECT_EQ(unlock_achievement(a, "TOUR_GUIDE"), "Tour Guide");
  EXPECT_EQ(unlock_achievement(a, "DIRECTOR"), "Director");
  // Unlocked in the opposite order, so the file shows the sorted order of the set and not the
  // order of events.
  EXPECT_EQ(read_text(file()), "A:DIRECTOR\nA:TOUR_GUIDE\n");

  // The two ids unlocked above return no title this time, so the results are ignored.
  for (const AchievementRow& row : ACHIEVEMENTS) (void)unlock_achievement(a, row.id);
  for (std::string_view planet : GRAND_TOUR_PLANETS) a.visited_planets.emplace(planet);
  const uint64_t before = platform::TEMP_FILE_COUNTER.load();
  save_achievements(a);
  // One save takes one temporary file, and the single entry left in the folder shows that it
  // became the real file and did not stay beside it.
  EXPECT_EQ(platform::TEMP_FILE_COUNTER.load(), before + 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), {}), 1);

  const std::string text = read_text(file());
  // 16 achievements and 8 planets, one line each.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 24);
  EXPECT_EQ(text.substr(text.find("P:")), "P:Earth\nP:Jupiter\nP:Mars\nP:Mercury\nP:Neptune\nP:Saturn\nP:Uranus\nP:Venus\n");
  const Achievements back = load_achievements();
  EXPECT_EQ(back, a);
  EXPECT_EQ(back.unlocked.size(), 16u);
  EXPECT_TRUE(warnings().empty());
}

TEST(AchievementsText, OnlyExactWholeLinesCount) {
  const Achievements a = parse_achievements(
      "\xEF\xBB\xBF" "A:DEEP_SKY\n"  // a byte-order mark spoils the first line
      "P:Earth\n"
      "a:LIGHTHOUSE\n"
      "A:lighthouse\n"
      "A: EVENT_HORIZON\n"
      "A:EVENT_HORIZON \n"
      "A:FIRST_FLIGHT\r\n"
      "P:Pluto\n"
      "P:earth\n"
      "A\n"
      "\n"
      "A:\n"
      "X:INTERGALACTIC\n"
      "A:DIRECTOR\n"
      "A:DIRECTOR\n"
      "P:Mars");  // a last line without LF
  // CR LF and a missing final LF are accepted, and a repeated line counts once. Other case, extra
  // spaces, unknown names and unknown prefixes drop just their own line, without failing the rest.
  EXPECT_EQ(a.unlocked, (std::set<std::string, std::less<>>{"DIRECTOR", "FIRST_FLIGHT"}));
  EXPECT_EQ(a.visited_planets, (std::set<std::string, std::less<>>{"Earth", "Mars"}));
}

TEST_F(AchievementsFile, AFileThatCannotBeReadIsNeverOverwrittenInThatRun) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: a link to nothing
    std::string reason;
  };
  const Case cases[] = {
      {"not UTF-8", "A:DIRECTOR\nA:TOUR_GUIDE\nP:Earth\n# \xC0\xAF\n",
       "Invalid or incomplete multibyte or wide character"},
      {"a link to nothing", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir());
    fs::create_directories(dir());
    if (c.bytes.empty()) {
      fs::create_symlink(dir() / "gone.txt", file());
    } else {
      write_text(file(), c.bytes);
    }
    // The list is shared by both cases, so it is emptied before the load whose warnings are
    // counted.
    warnings().clear();
    Achievements a = load_achievements();
    EXPECT_TRUE(a.unlocked.empty());
    EXPECT_TRUE(a.file_unreadable);

    // The run goes on with the sets in memory.
    EXPECT_EQ(unlock_achievement(a, "FIRST_FLIGHT"), "Liftoff");
    EXPECT_TRUE(is_achievement_unlocked(a, "FIRST_FLIGHT"));
    a.visited_planets.emplace("Mars");
    save_achievements(a);

    if (c.bytes.empty()) {
      // The link must be neither replaced by a file nor followed: writing through it would have
      // created gone.txt.
      EXPECT_TRUE(fs::is_symlink(file()));
      EXPECT_FALSE(fs::exists(dir() / "gone.txt"));
    } else {
      EXPECT_EQ(read_text(file()), c.bytes);
    }
    // Once at the start, then at each save.
    ASSERT_EQ(warnings().size(), 3u);
    EXPECT_EQ(warnings()[0], "orvessa::achievements: achievements: " + file().string() + " could not be read (" +
                                 c.reason + "), so it is left unchanged");
    EXPECT_EQ(warnings()[1].rfind("orvessa::achievements: achievements: ", 0), 0u) << warnings()[1];
  }
}

TEST_F(AchievementsFile, AFailedWriteIsLoggedAndTheSetsKeepTheirState) {
  // The entry inside keeps the folder from being empty, so a file cannot be put in its place and
  // the write must fail.
  fs::create_directories(file() / "inside");  // a folder where the file should be
  Achievements a;
  a.file_unreadable = false;
  EXPECT_EQ(unlock_achievement(a, "INTERGALACTIC"), "Intergalactic");
  // The unlock counts in memory even though it was not saved, so the title is still returned and
  // the achievement is not announced again in this run.
  EXPECT_TRUE(is_achievement_unlocked(a, "INTERGALACTIC"));
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0].rfind("orvessa::achievements: achievements: ", 0), 0u) << warnings()[0];
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
}

}  // namespace
}  // namespace orvessa
