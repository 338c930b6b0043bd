// Swaps of the data pack killed at every step, then the clean-up of the next
// start: the live pack (or the complete new one) is in place with every file
// of the user's, including what they saved while the pack was fetched, and
// nothing outside the data root is touched, whether the pack folder is a link
// or holds one.
#include "data/pack_staging.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <fmt/format.h>

#include "support/test_support.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

constexpr const char* VERSION = "2026.10.1";

using test::sorted_lines;
using test::tree;

// Saves a file as editors do: a new file renamed over the old one.
void save_anew(const fs::path& path, const std::string& text) {
  const fs::path temp = path.string() + ".swp";
  test::write_text(temp, text);
  fs::rename(temp, path);
}

std::string manifest_of(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string entries;
  for (const auto& [path, bytes] : files)
    entries += fmt::format("{}{{\"path\": \"{}\", \"size\": {}}}", entries.empty() ? "" : ", ", path, bytes.size());
  return fmt::format("{{\"version\": \"{}\", \"files\": [{}]}}", VERSION, entries);
}

const std::vector<std::pair<std::string, std::string>> OLD_PACK = {{"stars.bin", "old stars"},
                                                                   {"maps/earth.ktx2", "old earth"}};
const std::vector<std::pair<std::string, std::string>> NEW_PACK = {{"stars.bin", "new stars, more of them"},
                                                                   {"maps/earth.ktx2", "new earth"}};

// A per-user data root with a live pack full of the user's files, and the
// user's own folders beside it: "Documents", where the pack folder may live
// behind a link and where folders named like a download's lie about.
struct World {
  test::TempDir dir;
  fs::path root = dir / "local" / "Orvessa" / "data";
  fs::path documents = dir / "Documents";
  fs::path pack;  // the live pack's folder
  std::string gone = std::to_string(test::ended_process());

  explicit World(bool linked) {
    fs::create_directories(root);
    fs::create_directories(documents / "shared");
    test::write_text(documents / "shared" / "keep.txt", "shared");
    for (const fs::path& beside : {documents, documents / "shared", root}) {
      fs::create_directories(beside / (std::string(VERSION) + ".staging-" + gone));
      test::write_text(beside / (std::string(VERSION) + ".staging-" + gone) / "thesis.tex", "thesis");
    }
    pack = linked ? documents / "orvessa-pack" : root / VERSION;
    fs::create_directories(pack / "maps");
    if (linked) fs::create_directory_symlink(pack, root / VERSION);
    for (const auto& [path, bytes] : OLD_PACK) test::write_text(pack / path, bytes);
    test::write_text(pack / "manifest.json", manifest_of(OLD_PACK));
    test::write_text(pack / "notes.txt", "first notes");
    fs::create_directories(pack / "mine");
    test::write_text(pack / "mine" / "sketch.txt", "sketch");
    test::write_text(pack / "maps" / "moon.ktx2", "my moon");
    fs::create_directory_symlink(documents / "shared", pack / "outside");
  }

  // Everything of the user's that is not the pack.
  std::string outside() const { return tree(dir.path(), pack); }

  // The pack's tree with `files` in place and the user's entries but the notes.
  std::vector<std::string> pack_lines(const std::vector<std::pair<std::string, std::string>>& files) const {
    std::vector<std::string> lines = {"maps/", "maps/moon.ktx2 = my moon", "mine/", "mine/sketch.txt = sketch",
                                      "outside -> " + (documents / "shared").string(),
                                      "manifest.json = " + manifest_of(files)};
    for (const auto& [path, bytes] : files) lines.push_back(path + " = " + bytes);
    return lines;
  }
};

struct Kill {
  std::string name;
  SwapStep step;
  int nth;  // the how-many-th time the step is reached; 0: never killed
  bool exchange;  // false: a file system that cannot exchange two folders
  bool swapped;   // the new pack is the live one afterwards
};

// In a child process: a download that is killed at `kill`. While the pack is
// fetched the user saves their notes anew and makes a file; in the last moment
// before the swap they save once more and make another.
std::string download_killed(const World& w, const Kill& kill) {
  int seen = 0, passes = 0;
  PackSwapSeams seams;
  if (!kill.exchange) seams.exchange = [](const char*, const char*) { return errno = EINVAL, -1; };
  seams.reached = [&](SwapStep step) {
    if (step == SwapStep::carried && ++passes == 2) {
      save_anew(w.pack / "notes.txt", "third notes");
      test::write_text(w.pack / "late.txt", "late");
    }
    if (kill.nth > 0 && step == kill.step && ++seen == kill.nth) ::_exit(0);
  };
  set_pack_swap_seams(std::move(seams));
  Result<PackStaging> staging = PackStaging::create(w.root, VERSION);
  if (!staging.ok()) return staging.error();
  const std::vector<std::string> listed = {"manifest.json", "stars.bin", "maps/earth.ktx2"};
  if (Status s = staging->carry_unlisted(listed); !s.ok()) return s.error();
  save_anew(w.pack / "notes.txt", "second notes");
  test::write_text(w.pack / "new.txt", "new");
  for (const auto& [path, bytes] : NEW_PACK) test::write_text(staging->folder() / path, bytes);
  test::write_text(staging->folder() / "manifest.json", manifest_of(NEW_PACK));
  if (Status s = staging->put_in_place(listed); !s.ok()) return s.error();
  return "done";
}

TEST(PackSwap, AKilledSwapIsPutRightAtTheNextStart) {
  const Kill kills[] = {
      {"during the carry-over", SwapStep::carried_entry, 2, true, false},
      {"with the new pack staged", SwapStep::carried, 2, true, false},
      {"with the live pack marked as the previous one", SwapStep::marked_previous, 1, true, false},
      {"marked as the previous one, no exchange", SwapStep::marked_previous, 1, false, false},
      {"right after the exchange", SwapStep::exchanged, 1, true, true},
      {"after the first of two renames", SwapStep::first_rename, 1, false, true},
      {"after the second of two renames", SwapStep::second_rename, 1, false, true},
      {"while taking back the last saves", SwapStep::took_back_entry, 1, false, true},
      {"not at all, by exchange", SwapStep::carried, 0, true, true},
      {"not at all, by two renames", SwapStep::carried, 0, false, true},
  };
  for (const bool linked : {false, true}) {
    for (const Kill& kill : kills) {
      const std::string label = kill.name + (linked ? ", pack folder linked" : "");
      World w(linked);
      const std::string outside = w.outside();
      const test::ChildResult child = test::run_in_child([&] { return download_killed(w, kill); });
      ASSERT_TRUE(WIFEXITED(child.status)) << label;
      EXPECT_EQ(child.text, kill.nth > 0 ? "" : "done") << label;

      recover_abandoned_stagings(w.root);

      // Killed before the user's saves, the pack is as it was; else the saves are in it.
      const bool before_saves = kill.step == SwapStep::carried_entry;
      const auto& pack_files = kill.swapped ? NEW_PACK : OLD_PACK;
      std::vector<std::string> expected = w.pack_lines(pack_files);
      if (before_saves) {
        expected.push_back("notes.txt = first notes");
      } else {
        for (const char* line : {"notes.txt = third notes", "new.txt = new", "late.txt = late"}) expected.push_back(line);
      }
      EXPECT_EQ(tree(w.pack), sorted_lines(expected)) << label;
      EXPECT_EQ(w.outside(), outside) << label << ": outside the pack";
      if (linked) {
        EXPECT_EQ(fs::read_symlink(w.root / VERSION), w.pack) << label;
      }
    }
  }
}

// The clean-up goes by the records alone: another process's download that
// still runs stays until that process ends; folders that only look like a
// download's stay, also one that a record names but that holds no marker of
// its download.
TEST(PackSwap, OnlyWhatARecordNamesIsPutRight) {
  World w(true);
  const std::string before = tree(w.dir.path());
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    // Another instance in the middle of a download, until it is ended.
    Result<PackStaging> running = PackStaging::create(w.root, VERSION);
    if (running.ok()) test::write_text(running->folder() / "stars.bin", "half");
    char byte = running.ok() ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(finish[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  const std::string with_running = tree(w.dir.path());
  const fs::path stray = w.root / (std::string(VERSION) + ".staging-" + w.gone + ".record");
  test::write_text(stray, "1-2-3\n" + (w.documents / "shared").string());
  recover_abandoned_stagings(w.root);
  fs::remove(stray);
  EXPECT_EQ(tree(w.dir.path()), with_running);

  (void)!::write(finish[1], &byte, 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) ::close(fd);
  recover_abandoned_stagings(w.root);
  EXPECT_EQ(tree(w.dir.path()), before) << "once it has ended";
}

const std::vector<std::pair<std::string, std::string>> NEWER_PACK = {{"stars.bin", "newer stars"},
                                                                     {"maps/earth.ktx2", "newer earth"}};

// What the download of this process does at one step of its swap: end there
// as a kill would, or first let another download run, in a process of its own.
struct Turn {
  SwapStep step = SwapStep::carried;
  int nth = 0;  // the how-many-th time the step is reached; 0: never
  bool kill = false;
  std::function<void()> meanwhile = {};
};

Turn& turn() {
  static Turn t;
  return t;
}

void take_turns(bool exchange) {
  PackSwapSeams seams;
  if (!exchange) seams.exchange = [](const char*, const char*) { return errno = EINVAL, -1; };
  seams.reached = [](SwapStep step) {
    Turn& t = turn();
    if (t.nth == 0 || step != t.step || --t.nth > 0) return;
    if (t.kill) ::_exit(0);
    const std::function<void()> meanwhile = std::move(t.meanwhile);
    meanwhile();
  };
  set_pack_swap_seams(std::move(seams));
}

// A download that stages `files` and swaps them in, taking its turn on the way.
std::string swap_in(const World& w, const std::vector<std::pair<std::string, std::string>>& files, Turn t) {
  turn() = std::move(t);
  Result<PackStaging> staging = PackStaging::create(w.root, VERSION);
  if (!staging.ok()) return staging.error();
  const std::vector<std::string> listed = {"manifest.json", "stars.bin", "maps/earth.ktx2"};
  if (Status s = staging->carry_unlisted(listed); !s.ok()) return s.error();
  for (const auto& [path, bytes] : files) test::write_text(staging->folder() / path, bytes);
  test::write_text(staging->folder() / "manifest.json", manifest_of(files));
  if (Status s = staging->put_in_place(listed); !s.ok()) return s.error();
  return "done";
}

// Two instances download into one data root, and the second swaps its pack in
// while the first is between its swap and its clean-up (or was killed there):
// the first one's previous pack and record go all the same, and the second
// one's pack is the live one with every file of the user's.
TEST(PackSwap, TwoDownloadsInOneRootLeaveOnlyTheLivePack) {
  struct Case {
    std::string name;
    bool exchange;
    SwapStep swapped;  // where the first download has just swapped
    bool killed;       // the first download ends there; else it goes on once the second is done
  };
  const Case cases[] = {
      {"by exchange", true, SwapStep::exchanged, false},
      {"by two renames", false, SwapStep::second_rename, false},
      {"by exchange, the first killed", true, SwapStep::exchanged, true},
      {"by two renames, the first killed", false, SwapStep::second_rename, true},
  };
  for (const bool linked : {false, true}) {
    for (const Case& c : cases) {
      const std::string label = c.name + (linked ? ", pack folder linked" : "");
      World w(linked);
      const std::string outside = w.outside();
      take_turns(c.exchange);
      test::ChildResult run;
      if (!c.killed) {
        run = test::run_in_child([&] {
          return swap_in(w, NEW_PACK, {c.swapped, 1, false, [&] {
                                         const test::ChildResult second =
                                             test::run_in_child([&] { return swap_in(w, NEWER_PACK, {}); });
                                         if (second.text != "done") ::_exit(3);
                                       }});
        });
      } else {
        // The second has made its staging folder when the first is killed.
        run = test::run_in_child([&] {
          return swap_in(w, NEWER_PACK, {SwapStep::carried, 1, false, [&] {
                                           test::run_in_child([&] { return swap_in(w, NEW_PACK, {c.swapped, 1, true}); });
                                         }});
        });
      }
      set_pack_swap_seams({});
      ASSERT_TRUE(WIFEXITED(run.status)) << label;
      EXPECT_EQ(run.text, "done") << label;
      if (c.killed) recover_abandoned_stagings(w.root);

      std::vector<std::string> expected = w.pack_lines(NEWER_PACK);
      expected.push_back("notes.txt = first notes");
      EXPECT_EQ(tree(w.pack), sorted_lines(expected)) << label;
      EXPECT_EQ(w.outside(), outside) << label << ": outside the pack";
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(w.root)) left.push_back(e.path().filename().string());
      EXPECT_EQ(sorted_lines(left), sorted_lines({VERSION, std::string(VERSION) + ".staging-" + w.gone})) << label;
    }
  }
}

// Records are outside input like any other file: records of ended processes
// that name a pack folder other than the root's own (elsewhere, or by a path
// that climbs out of the root), with folders beside it that look like a
// download's and are even marked as one, change nothing.
TEST(PackSwap, ForgedRecordsChangeNothingOutsideTheRoot) {
  World w(false);
  const auto forge = [&](const fs::path& live, bool mark_live, bool mark_folder, bool complete) {
    const std::string pid = std::to_string(test::ended_process());
    const std::string token = "7-" + pid;
    const fs::path folder = live.parent_path() / (std::string(VERSION) + ".staging-" + pid);
    test::write_text(w.root / (std::string(VERSION) + ".staging-" + pid + ".record"), token + "\n" + live.string());
    fs::create_directories(folder);
    test::write_text(folder / "letter.txt", "dear " + pid);
    if (complete) test::write_text(folder / "manifest.json", R"({"files": []})");
    if (mark_folder) test::write_text(folder / (".orvessa-new-pack-" + token), "");
    if (mark_live) test::write_text(live / (".orvessa-new-pack-" + token), "");
  };
  fs::create_directories(w.documents / "victim");
  test::write_text(w.documents / "victim" / "mine.txt", "mine");
  forge(w.documents / "away", false, true, true);      // put in place of a missing pack
  forge(w.documents / "victim", true, false, false);   // taken into a swapped pack
  forge(w.documents / "shared", false, true, false);   // removed as an unfinished pack
  forge(w.root / VERSION / ".." / ".." / ".." / ".." / "Documents" / "gone", false, true, true);
  const std::string before = tree(w.dir.path());
  recover_abandoned_stagings(w.root);
  EXPECT_EQ(tree(w.dir.path()), before);
}

// The program's start puts right what a killed download left, before anything else.
TEST(PackSwap, TheProgramsStartPutsAKilledSwapRight) {
  World w(false);
  const test::ChildResult child = test::run_in_child(
      [&] { return download_killed(w, {"", SwapStep::first_rename, 1, false, true}); });
  ASSERT_TRUE(WIFEXITED(child.status));
  ASSERT_FALSE(fs::exists(w.pack)) << "killed between the two renames";
  const fs::path exe = w.dir / "orvessa";  // a copy, so that its error log lands here
  fs::copy_file(test::program_path(), exe);
  const test::ProcessResult r = test::run_process(exe, {},
                                                  {{"DISPLAY", std::nullopt},
                                                   {"WAYLAND_DISPLAY", std::nullopt},
                                                   {"LOCALAPPDATA", (w.dir / "local").string()},
                                                   {"APPDATA", (w.dir / "appdata").string()},
                                                   {"ORVESSA_LOG", "off"}});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(test::read_text(w.pack / "stars.bin"), NEW_PACK[0].second);
  EXPECT_EQ(test::read_text(w.pack / "notes.txt"), "third notes");
  EXPECT_EQ(test::read_text(w.pack / "late.txt"), "late");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(w.root)) left.push_back(e.path().filename().string());
  EXPECT_EQ(sorted_lines(left), sorted_lines({VERSION, std::string(VERSION) + ".staging-" + w.gone}))
      << "nothing but the pack and a folder no download recorded";
}

}  // namespace
}  // namespace orvessa
