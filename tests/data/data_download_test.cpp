// The data-pack download against a local server: a fresh download, reuse of
// files already present (by a second name in the live pack, by a verified copy
// from another candidate folder), the refusals of the manifest and the bodies,
// a live pack that stays as it was after any failure, and the clean-up of the
// other packs.
#include "data/data_download.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/json.h"
#include "base/sha256.h"
#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/download_status.h"
#include "data/pack_staging.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "support/https_server.h"
#include "support/pack_builder.h"
#include "support/saved_slots.h"
#include "support/test_support.h"
#include "update/http_agent.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

// A file as the server offers it; path is relative to the pack and uses forward slashes, as in the
// manifest.
struct PackFile {
  std::string path;
  std::string bytes;
};

// A manifest entry as JSON, listing the file's true size and digest.
Json entry_of(const PackFile& f) {
  return Json{{"path", f.path}, {"size", f.bytes.size()}, {"sha256", sha256_hex(f.bytes)}};
}

// An update host on 127.0.0.1 and a per-user folder of the test's own. A
// download reports its progress in the process-wide status, and the thread
// publishes the pack it fetched: the slots come back afterwards.
struct Host {
  // Members are built in this order and destroyed in reverse. The slots come first, so they are
  // put back last, once the agent and the server are gone, and dir must precede each path made
  // from it.
  test::SavedSlots slots;
  test::TempDir dir;
  fs::path www = dir / "www";
  fs::path served = www / "orvessa" / "data" / "2026.10.1";
  fs::path root = dir / "local" / "Orvessa" / "data";
  fs::path live = root / "2026.10.1";
  // root above is the per-user data folder under this variable, so the download thread, which is
  // given no folder, arrives at the same place.
  test::ScopedEnv local{"LOCALAPPDATA", (dir / "local").string()};
  // A value set on the machine would name another candidate folder, whose files the download could
  // reuse.
  test::ScopedEnv no_data{"ORVESSA_DATA", std::nullopt};
  test::TestCa ca{dir / "ca", "Orvessa Test Root"};
  // The comma expression creates the served folder before the server starts and then passes www
  // on.
  test::HttpsServer server{ca.issue({"localhost"}), (fs::create_directories(served), www), dir / "server"};
  // config() reads ca and server, so both must be built before this member and the next.
  HttpAgent agent{std::make_shared<const UpdateConfig>(config())};
  std::string pack_url = data_pack_url(config().feed_url, "2026.10.1");

  UpdateConfig config() const {
    UpdateConfig c = test::test_update_config(ca);
    c.resolve = {server.pin()};
    c.feed_url = server.url("/orvessa/latest.json");
    return c;
  }

  // Serves the files and a manifest; `manifest` replaces the generated one.
  void publish(const std::vector<PackFile>& files, std::optional<std::string> manifest = std::nullopt) {
    // Files of an earlier release go first; a file that is listed but no longer served must answer
    // 404.
    fs::remove_all(served);
    fs::create_directories(served);
    Json entries = Json::array();
    for (const PackFile& f : files) {
      fs::create_directories((served / f.path).parent_path());
      test::write_text(served / f.path, f.bytes);
      entries.push_back(entry_of(f));
    }
    test::write_text(served / "manifest.json",
                     manifest.value_or(Json{{"version", "2026.10.1"}, {"files", entries}}.dump()));
  }

  Status fetch() { return fetch_data_pack(agent, pack_url, root, "2026.10.1"); }

  // Every file below the live pack with its bytes, as "path=bytes" lines.
  std::string live_contents() const {
    // The walk reports errors through ec, so a live pack that does not exist gives an empty string
    // instead of an exception.
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(live, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      // is_regular_file follows links, so a link to a file is listed with the text of its target.
      // Links to folders are not entered by the walk.
      if (it->is_regular_file()) lines.push_back(it->path().lexically_relative(live).string() + "=" + test::read_text(it->path()));
    }
    // Folders are read in no fixed order, so the lines are sorted before they are compared.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
  // Lists everything directly below root, so a staging folder left behind shows up in the
  // comparison.
  std::vector<std::string> root_entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  size_t requests_for(std::string_view path) const {
    size_t n = 0;
    // The space after the path ends the match at the full name; a longer path with the same start
    // does not count.
    for (const std::string& line : server.requests()) n += line.starts_with("/orvessa/data/2026.10.1/" + std::string(path) + " ");
    return n;
  }
};

const std::vector<PackFile> FILES = {
    {"stars.bin", std::string(70'000, 's')},
    {"names.bin", "Sirius\nVega\n"},
    {"maps/earth.ktx2", std::string(150'000, 'e')},
};

// Tells one file under two names from a copy with equal bytes. A failed stat gives 0, so compare
// it for files known to exist.
ino_t inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(DataDownload, AFreshDownloadThenAnotherThatReusesEveryFile) {
  Host h;
  h.publish(FILES);
  const Status first = h.fetch();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(h.live_contents(), "manifest.json=" + test::read_text(h.served / "manifest.json") + "\n" +
                                   "maps/earth.ktx2=" + FILES[2].bytes + "\nnames.bin=" + FILES[1].bytes +
                                   "\nstars.bin=" + FILES[0].bytes + "\n");
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"})) << "no staging folder left";
  // names.bin has 12 bytes, seven in its first line and five in its second. The manifest is not
  // part of the total.
  const uint64_t total = 70'000 + 12 + 150'000;
  const DownloadStatus status = download_status();
  // fetch() calls fetch_data_pack directly, and that leaves the state at Downloading; Done is seen
  // when the download thread runs it.
  const auto* progress = std::get_if<DownloadStatus::Downloading>(&status.state);
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(progress->done, total);
  EXPECT_EQ(progress->total, total);
  // The file named at the end is the last one in the manifest's order.
  EXPECT_EQ(progress->file, "maps/earth.ktx2");
  EXPECT_TRUE(probe_data_pack(h.live)->complete);

  // Taken before the second download, which puts a new pack in place: an equal inode afterwards
  // shows that the file was linked into it and not copied.
  const ino_t stars = inode(h.live / "stars.bin");
  const Status again = h.fetch();
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(h.requests_for("stars.bin"), 1u) << "reused, not fetched again";
  EXPECT_EQ(h.requests_for("manifest.json"), 2u);
  EXPECT_EQ(inode(h.live / "stars.bin"), stars) << "the same file under a second name";
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"}));
}

TEST(DataDownload, TheUsersOwnFilesInThePackFolderStay) {
  Host h;
  h.publish(FILES);
  ASSERT_TRUE(h.fetch().ok());
  test::write_text(h.live / "notes.txt", "my notes");
  fs::create_directories(h.live / "maps" / "extra");
  test::write_text(h.live / "maps" / "extra" / "moon.ktx2", "my map");
  // The target is relative, so the link works in whichever folder holds it and can be carried over
  // unchanged.
  fs::create_symlink("notes.txt", h.live / "notes-link");
  const ino_t notes = inode(h.live / "notes.txt");
  // The next release no longer lists names.bin: it stays with the user's files.
  h.publish({FILES[0], FILES[2]});
  const Status result = h.fetch();
  ASSERT_TRUE(result.ok()) << result.error();
  // notes-link appears with the text of notes.txt because the listing reads through it; the next
  // check shows that it is still a link.
  EXPECT_EQ(h.live_contents(), "manifest.json=" + test::read_text(h.served / "manifest.json") + "\n" +
                                   "maps/earth.ktx2=" + FILES[2].bytes + "\nmaps/extra/moon.ktx2=my map\n" +
                                   "names.bin=" + FILES[1].bytes + "\nnotes-link=my notes\nnotes.txt=my notes\n" +
                                   "stars.bin=" + FILES[0].bytes + "\n");
  EXPECT_EQ(fs::read_symlink(h.live / "notes-link"), "notes.txt") << "still a link";
  EXPECT_EQ(inode(h.live / "notes.txt"), notes) << "the same file, not a copy";
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"}));

  // A user's folder where the release puts a file: refused, and nothing is lost.
  fs::create_directories(h.live / "dso.bin");
  test::write_text(h.live / "dso.bin" / "mine.txt", "mine");
  h.publish({FILES[0], {"dso.bin", "deep sky"}});
  // The user's folder has the name of a listed file, so one of the two would have to give way. The
  // download fails, and the checks below find the user's file in place and no staging folder.
  EXPECT_FALSE(h.fetch().ok());
  EXPECT_EQ(test::read_text(h.live / "dso.bin" / "mine.txt"), "mine");
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"}));
}

TEST(DataDownload, APackFolderThatIsALinkStaysOne) {
  Host h;
  h.publish(FILES);
  const fs::path disk = h.dir / "big-disk";
  const fs::path target = disk / "orvessa-pack";
  fs::create_directories(target);
  test::write_text(target / "notes.txt", "mine");
  fs::create_directories(h.root);
  // The version folder below root is itself a link, and the real pack lies in another folder.
  fs::create_directory_symlink(target, h.live);
  // The first round fills a folder that holds just the user's file; the second replaces a pack
  // that is already there.
  for (int round = 0; round < 2; ++round) {
    const Status result = h.fetch();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(fs::is_symlink(h.live)) << round;
    EXPECT_EQ(fs::read_symlink(h.live), target) << round;
    EXPECT_EQ(test::read_text(target / "stars.bin"), FILES[0].bytes) << round;
    EXPECT_EQ(test::read_text(target / "notes.txt"), "mine") << round;
    // Staging for a linked pack happens beside the link's target, so that folder too must end with
    // the pack alone.
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(disk), {})), 1u) << "no staging folder left";
  }
  // One request over both rounds: the second round reused the file through the link.
  EXPECT_EQ(h.requests_for("stars.bin"), 1u);

  // A link to nothing (a drive that is away) is refused and left as it is.
  fs::remove(h.live);
  fs::create_directory_symlink(h.dir / "unplugged", h.live);
  const Status away = h.fetch();
  EXPECT_EQ(away.ok() ? "done" : away.error(),
            h.live.string() + ": the data-pack folder is a link that leads to no folder (No such file or directory)");
  EXPECT_TRUE(fs::is_symlink(h.live));
  EXPECT_FALSE(fs::exists(h.dir / "unplugged"));
}

// A pack folder linked into a folder where nothing can be made (here the
// kernel's, which even root cannot write): the download fails at once, with a
// sentence, and the link stays as it was.
TEST(DataDownload, APackLinkedIntoAReadOnlyFolderFailsBeforeFetching) {
  const fs::path locked = "/sys/kernel/mm";
  if (!fs::is_directory(locked)) GTEST_SKIP() << locked << " is not there to link to";
  Host h;
  h.publish(FILES);
  fs::create_directories(h.root);
  fs::create_directory_symlink(locked, h.live);
  const Status result = h.fetch();
  // The expected text stops at the bracket, because the system's reason follows and may differ
  // between machines. The comparison below cuts the message to this length.
  const std::string expected = "The data pack cannot be downloaded: " + h.live.string() +
                               " links to /sys/kernel/mm, and no folder can be made beside that in /sys/kernel (";
  EXPECT_EQ((result.ok() ? "done" : result.error()).substr(0, expected.size()), expected);
  // Not even the manifest was asked for, so the folder is tried before the network.
  EXPECT_TRUE(h.server.requests().empty()) << "nothing fetched";
  EXPECT_EQ(fs::read_symlink(h.live), locked);
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"}));
}

// Saves a file as editors do: a new file renamed over the old one.
void save_anew(const fs::path& path, const std::string& text) {
  // The rename gives the path a new file. A second name made earlier for the old file keeps the
  // old text, so a pack that was linked before the save has to look at the live folder again.
  const fs::path temp = path.string() + ".swp";
  test::write_text(temp, text);
  fs::rename(temp, path);
}

// What the user saves in the live pack while the pack is fetched, and in the
// last moment before the swap, is in the new pack: the first already when it
// takes the live one's place. On file systems that exchange two folders in one
// step and on those that take two renames.
TEST(DataDownload, WhatTheUserSavesDuringTheDownloadIsInTheNewPack) {
  for (const bool exchange : {true, false}) {
    Host h;
    h.publish(FILES);
    ASSERT_TRUE(h.fetch().ok());
    test::write_text(h.live / "notes.txt", "first notes");
    test::write_text(h.live / "todo.txt", "first todo");
    // New bytes for stars.bin, so that this download has a file to fetch and to replace, while the
    // other two can be reused.
    const PackFile stars{"stars.bin", std::string(900, 't')};
    h.publish({stars, FILES[1], FILES[2]});

    PackSwapSeams seams;
    // Fails with EINVAL, as where two folders cannot be exchanged in one step, and so leads to the
    // two renames.
    if (!exchange) seams.exchange = [](const char*, const char*) { return errno = EINVAL, -1; };
    int passes = 0;
    std::string at_swap;
    seams.reached = [&](SwapStep step) {
      // passes goes up just when the step is carried. The first time is before the files are
      // fetched, the second before the swap, and the branch below takes the second.
      if (step == SwapStep::carried && ++passes == 1) {  // the files are fetched next
        save_anew(h.live / "notes.txt", "second notes");
        test::write_text(h.live / "new.txt", "made during the download");
      } else if (step == SwapStep::carried) {  // the swap comes next
        save_anew(h.live / "todo.txt", "second todo");
        test::write_text(h.live / "late.txt", "made in the last moment");
      }
      // Looks at the live folder right after the new pack has taken its place, by whichever of the
      // two ways, and before later steps can add to it.
      if (step == SwapStep::exchanged || step == SwapStep::second_rename) at_swap = h.live_contents();
    };
    set_pack_swap_seams(std::move(seams));
    const Status result = h.fetch();
    // The hooks refer to locals of this loop and outlive the call, so they are removed before a
    // failed ASSERT can leave the test.
    set_pack_swap_seams({});
    ASSERT_TRUE(result.ok()) << result.error();
    const std::string pack = "manifest.json=" + test::read_text(h.served / "manifest.json") + "\n" +
                             "maps/earth.ktx2=" + FILES[2].bytes + "\nnames.bin=" + FILES[1].bytes + "\n";
    EXPECT_EQ(h.live_contents(), "late.txt=made in the last moment\n" + pack +
                                     "new.txt=made during the download\nnotes.txt=second notes\nstars.bin=" +
                                     stars.bytes + "\ntodo.txt=second todo\n")
        << exchange;
    // The line breaks on both sides make these whole-line matches. Just the first pass's files are
    // looked for here; those saved in the last moment are checked in the final contents above.
    for (const char* saved : {"\nnotes.txt=second notes\n", "\nnew.txt=made during the download\n"})
      EXPECT_NE(at_swap.find(saved), std::string::npos) << exchange << saved << at_swap;
    EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"})) << exchange;
  }
}

TEST(DataDownload, AnotherCandidateFolderLendsItsCorrectFiles) {
  Host h;
  h.publish(FILES);
  const fs::path beside = h.dir / "beside-the-program";
  fs::create_directories(beside / "maps");
  test::write_text(beside / "stars.bin", FILES[0].bytes);               // right
  // A matching size is not enough to borrow a file: the digest differs, so this one is fetched
  // from the server.
  test::write_text(beside / "maps" / "earth.ktx2", std::string(150'000, 'x'));  // right size, wrong bytes
  // Overrides the cleared variable of Host until the test ends, which makes this folder a
  // candidate.
  test::ScopedEnv data("ORVESSA_DATA", beside.string());
  const Status result = h.fetch();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(h.requests_for("stars.bin"), 0u);
  EXPECT_EQ(h.requests_for("maps/earth.ktx2"), 1u);
  EXPECT_EQ(test::read_text(h.live / "maps" / "earth.ktx2"), FILES[2].bytes);
  EXPECT_NE(inode(h.live / "stars.bin"), inode(beside / "stars.bin")) << "a copy: the other folder may go";
}

TEST(DataDownload, AnyFailureLeavesTheLivePackAsItWas) {
  Host h;
  h.publish(FILES);
  ASSERT_TRUE(h.fetch().ok());
  // Each case below must leave exactly this, so a case that changed the pack would also fail the
  // ones after it.
  const std::string before = h.live_contents();

  const PackFile good{"new.bin", "new"};
  const std::string sha = sha256_hex("x");
  const auto manifest = [](Json files) { return Json{{"files", std::move(files)}}.dump(); };
  // A correct entry comes first, so the refusal of the second must reject the whole list and not
  // just skip an entry.
  const auto with = [&](Json entry) { return manifest(Json::array({entry_of(FILES[0]), std::move(entry)})); };
  // served is what the server really holds, manifest what it claims, and expected the whole
  // message.
  struct Case {
    std::string name;
    std::vector<PackFile> served;
    std::optional<std::string> manifest;
    std::string expected;
  };
  const std::string base = h.pack_url;
  // good lists three bytes with the digest of "new". "new!" is longer and "ne" shorter, while
  // "now" has the right length, so the digest alone gives it away. The cut manifest is eleven
  // characters long, hence its column 11.
  const Case cases[] = {
      {"no digest", {good}, with({{"path", "new.bin"}, {"size", 3}}), "bad manifest entry"},
      {"short digest", {good}, with({{"path", "new.bin"}, {"size", 3}, {"sha256", sha.substr(1)}}), "bad manifest entry"},
      {"path not text", {good}, with({{"path", 5}, {"sha256", sha}}), "bad manifest entry"},
      {"not an object", {good}, with("new.bin"), "bad manifest entry"},
      {"parent", {good}, with({{"path", "../new.bin"}, {"sha256", sha}}), "Refusing an unsafe path in the data manifest"},
      {"absolute", {good}, with({{"path", "/tmp/new.bin"}, {"sha256", sha}}), "Refusing an unsafe path in the data manifest"},
      {"backslash", {good}, with({{"path", "maps\\new.bin"}, {"sha256", sha}}), "Refusing an unsafe path in the data manifest"},
      {"drive", {good}, with({{"path", "C:new.bin"}, {"sha256", sha}}), "Refusing an unsafe path in the data manifest"},
      {"empty part", {good}, with({{"path", "maps//new.bin"}, {"sha256", sha}}), "Refusing an unsafe path in the data manifest"},
      {"no list", {}, std::string(R"({"version": "2026.10.1"})"), "The data manifest has no file list"},
      {"array", {}, std::string("[]"), "The data manifest has no file list"},
      {"not JSON", {}, std::string("{\"files\": ["), "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 11"},
      {"file missing", {}, manifest(Json::array({entry_of(good)})),
       "Downloading new.bin failed: " + base + "new.bin: status code 404"},
      {"longer", {{"new.bin", "new!"}}, manifest(Json::array({entry_of(good)})),
       "new.bin is corrupted (longer than listed) - try again later"},
      {"shorter", {{"new.bin", "ne"}}, manifest(Json::array({entry_of(good)})),
       "new.bin is corrupted (shorter than listed) - try again later"},
      {"digest", {{"new.bin", "now"}}, manifest(Json::array({entry_of(good)})),
       "new.bin is corrupted (checksum mismatch) - try again later"},
      // The first entry is fine (and reused); the second breaks off.
      {"late failure", {FILES[0], {"new.bin", "now"}}, manifest(Json::array({entry_of(FILES[0]), entry_of(good)})),
       "new.bin is corrupted (checksum mismatch) - try again later"},
  };
  for (const Case& c : cases) {
    h.publish(c.served, c.manifest);
    const Status result = h.fetch();
    EXPECT_EQ(result.ok() ? "done" : result.error(), c.expected) << c.name;
    EXPECT_EQ(h.live_contents(), before) << c.name;
    EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"})) << c.name;
  }
  // The unsafe path was refused before a request was made for it.
  EXPECT_EQ(h.requests_for("../new.bin"), 0u);
}

TEST(DataDownload, TheManifestMissingFromTheServer) {
  Host h;
  fs::remove_all(h.served);
  const Status result = h.fetch();
  EXPECT_EQ(result.ok() ? "done" : result.error(),
            "Data download failed: " + h.pack_url + "manifest.json: status code 404");
  // A failed first download does not leave an empty version folder.
  EXPECT_FALSE(fs::exists(h.live));
}

TEST(DataDownload, AnEntryListedTwiceAndAnEmptyList) {
  Host h;
  // Both entries name the same file with the same digest; it is fetched once and the list is
  // accepted.
  h.publish({FILES[1]}, Json{{"files", Json::array({entry_of(FILES[1]), entry_of(FILES[1])})}}.dump());
  ASSERT_TRUE(h.fetch().ok());
  EXPECT_EQ(test::read_text(h.live / "names.bin"), FILES[1].bytes);
  EXPECT_EQ(h.requests_for("names.bin"), 1u);

  // Files that a release no longer lists are no longer the download's: they stay.
  h.publish({}, R"({"files": []})");
  ASSERT_TRUE(h.fetch().ok());
  // An empty list is valid: the manifest is replaced, and the file the earlier one listed stays.
  EXPECT_EQ(h.live_contents(), "manifest.json={\"files\": []}\nnames.bin=" + FILES[1].bytes + "\n");
}

TEST(DataDownload, OnlyOtherVersionPacksAreCleanedUp) {
  Host h;
  h.publish(FILES);
  // Makes the smallest thing the clean-up takes for a pack: a folder with a manifest, here one
  // that lists no files.
  const auto pack_at = [](const fs::path& folder) {
    fs::create_directories(folder);
    test::write_text(folder / "manifest.json", "{}");
  };
  pack_at(h.root / "2025.4.2");            // an older pack: goes
  fs::create_directories(h.root / "2025.4.3");  // no manifest: stays
  pack_at(h.root / "notes");               // not named like a version: stays
  pack_at(h.dir / "elsewhere");
  fs::create_directory_symlink(h.dir / "elsewhere", h.root / "2024.1.1");  // a link: stays, with its target
  pack_at(h.root / "2023.1.1");            // a candidate folder: stays
  test::write_text(h.root / "2022.1.1", "a plain file");
  fs::create_directories(h.root / "2026.10.1.staging-999999999");  // named like a download's, but no record: stays
  // This makes 2023.1.1 a candidate folder, which the clean-up must spare although it looks like
  // an old pack.
  test::ScopedEnv data("ORVESSA_DATA", (h.root / "2023.1.1").string());

  ASSERT_TRUE(h.fetch().ok());
  // Of everything set up above, 2025.4.2 alone is missing.
  EXPECT_EQ(h.root_entries(),
            (std::vector<std::string>{"2022.1.1", "2023.1.1", "2024.1.1", "2025.4.3", "2026.10.1",
                                      "2026.10.1.staging-999999999", "notes"}));
  EXPECT_TRUE(fs::exists(h.dir / "elsewhere" / "manifest.json"));
}

// A pack of another version goes after a download, but only the files its
// manifest lists: what the user kept in its folder stays where it was, also
// beside listed files and behind a link, and a pack of only listed files goes
// whole.
TEST(DataDownload, AVersionChangeKeepsTheUsersFilesInTheOldPack) {
  Host h;
  h.publish(FILES);
  const fs::path old_pack = h.root / "2026.9.0";
  const fs::path elsewhere = h.dir / "elsewhere";
  fs::create_directories(old_pack / "maps");
  fs::create_directories(old_pack / "drafts");
  fs::create_directories(elsewhere);
  // The third file is listed below "linked", which becomes a link to the user's folder: removing
  // it by its path would delete the user's file.
  const std::vector<PackFile> old_files = {{"stars.bin", "old stars"},
                                           {"maps/earth.ktx2", "old earth"},
                                           {"linked/mars.ktx2", "old mars"}};
  Json entries = Json::array();
  for (const PackFile& f : old_files) entries.push_back(entry_of(f));
  // A listed file that does not exist must not stop the clean-up of the others.
  entries.push_back(entry_of({"maps/venus.ktx2", "listed, never fetched"}));
  test::write_text(old_pack / "manifest.json", Json{{"version", "2026.9.0"}, {"files", entries}}.dump());
  test::write_text(old_pack / "stars.bin", "old stars");
  test::write_text(old_pack / "maps" / "earth.ktx2", "old earth");
  test::write_text(old_pack / "my-notes.txt", "notes");
  test::write_text(old_pack / "maps" / "mine.ktx2", "my map");
  test::write_text(elsewhere / "mars.ktx2", "the user's mars");
  fs::create_directory_symlink(elsewhere, old_pack / "linked");
  // This pack holds nothing beyond its manifest and listed files, so its folder is expected to
  // vanish.
  const fs::path older_pack = h.root / "2025.1.0";
  fs::create_directories(older_pack / "maps");
  test::write_text(older_pack / "manifest.json",
                   Json{{"files", Json::array({entry_of(old_files[0]), entry_of(old_files[1])})}}.dump());
  test::write_text(older_pack / "stars.bin", "old stars");
  test::write_text(older_pack / "maps" / "earth.ktx2", "old earth");
  // A picture of the linked folder before the download, to show later that nothing in it changed.
  const std::string outside = test::tree(elsewhere);

  const Status result = h.fetch();
  ASSERT_TRUE(result.ok()) << result.error();
  // The manifest and the listed files are gone. maps/ stays for the user's map, and drafts/ stays
  // although it is empty, as no listed file lies in it.
  EXPECT_EQ(test::tree(old_pack), test::sorted_lines({"drafts/", "linked -> " + elsewhere.string(), "maps/",
                                                      "maps/mine.ktx2 = my map", "my-notes.txt = notes"}));
  EXPECT_EQ(test::tree(elsewhere), outside);
  EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1", "2026.9.0"}));
}

// Subfolders of the live pack that are links (to a folder elsewhere, to a
// file, to nothing) are the user's entries: they are carried as links, and no
// download, failed, good or killed, writes, removes or reads through them.
TEST(DataDownload, LinksInThePackAreNeverFollowed) {
  Host h;
  h.publish(FILES);
  ASSERT_TRUE(h.fetch().ok());
  const fs::path elsewhere = h.dir / "other-disk";
  // Put back before each download, so that each is seen on its own.
  const auto fill_elsewhere = [&] {
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere / "maps");
    test::write_text(elsewhere / "maps" / "b.bin", "the user's b");
    test::write_text(elsewhere / "readme.txt", "the user's readme");
  };
  fill_elsewhere();
  // One link to a folder, one to a file and one to nothing: each could be mistaken for something
  // else by code that follows links.
  fs::create_directory_symlink(elsewhere / "maps", h.live / "textures");
  fs::create_symlink(elsewhere / "readme.txt", h.live / "docs");
  fs::create_symlink(elsewhere / "nothing", h.live / "cache");
  const std::string outside = test::tree(elsewhere);
  // Reads where the links point without opening them, so it works for the dangling one too.
  const auto links_in = [&](const fs::path& pack) {
    return "cache -> " + fs::read_symlink(pack / "cache").string() + "\ndocs -> " +
           fs::read_symlink(pack / "docs").string() + "\ntextures -> " + fs::read_symlink(pack / "textures").string();
  };
  const std::string expected_links = links_in(h.live);

  // The message for a listed path whose parent is one of the links.
  const auto through = [&](const std::string& link, const std::string& path) {
    return (h.live / link).string() + " is a link or a file where the data pack needs a folder for " + path;
  };
  const PackFile beside{"extra/new.bin", "new"};
  struct Case {
    std::string name;
    std::vector<PackFile> served;
    std::string expected;
    // Without a manifest of its own a case serves the generated one, which describes the served
    // files truly.
    std::optional<std::string> manifest = std::nullopt;
  };
  // The first four cases fail and leave the pack alone. In the damaged one "bad" is as long as the
  // listed "new", so the checksum decides. The last succeeds and adds extra/new.bin, which the
  // part below replaces.
  const Case cases[] = {
      {"through a link to a folder", {FILES[0], {"textures/b.bin", "new b"}}, through("textures", "textures/b.bin")},
      {"through a link to a file", {FILES[0], {"docs/readme.txt", "new readme"}}, through("docs", "docs/readme.txt")},
      {"through a link to nothing", {FILES[0], {"cache/c.bin", "new c"}}, through("cache", "cache/c.bin")},
      {"a damaged file beside the links", {FILES[0], {"extra/new.bin", "bad"}},
       "extra/new.bin is corrupted (checksum mismatch) - try again later",
       Json{{"files", Json::array({entry_of(FILES[0]), entry_of(beside)})}}.dump()},
      {"beside the links", {FILES[0], FILES[1], FILES[2], beside}, "done"},
  };
  for (const Case& c : cases) {
    // Anything an earlier case did to the folder is undone here, so a difference belongs to this
    // case.
    fill_elsewhere();
    h.publish(c.served, c.manifest);
    const Status result = h.fetch();
    EXPECT_EQ(result.ok() ? "done" : result.error(), c.expected) << c.name;
    EXPECT_EQ(test::tree(elsewhere), outside) << c.name;
    EXPECT_EQ(links_in(h.live), expected_links) << c.name;
  }
  EXPECT_EQ(test::read_text(h.live / "extra" / "new.bin"), "new");

  // Killed while the pack is carried, staged or swapped, then put right by the next start.
  for (const SwapStep step : {SwapStep::carried_entry, SwapStep::carried, SwapStep::exchanged}) {
    fill_elsewhere();
    // New text for extra/new.bin, so the download has a change to make when it is killed.
    h.publish({FILES[0], {"extra/new.bin", "newer"}});
    // The download runs in a process of its own, which can be ended at a chosen step without
    // ending the tests.
    const test::ChildResult child = test::run_in_child([&] {
      PackSwapSeams seams;
      seams.reached = [step](SwapStep s) {
        // _exit runs no destructors, so the child leaves its half-made folders on disk as a kill
        // would and does not delete the test's folder.
        if (s == step) ::_exit(0);
      };
      set_pack_swap_seams(std::move(seams));
      HttpAgent agent{std::make_shared<const UpdateConfig>(h.config())};
      const Status s = fetch_data_pack(agent, h.pack_url, h.root, "2026.10.1");
      return s.ok() ? std::string("done") : s.error();
    });
    ASSERT_TRUE(WIFEXITED(child.status));
    // A download that returned would have sent "done" or an error; empty text means it ended at
    // the chosen step.
    EXPECT_EQ(child.text, "") << "killed";
    // Does in this process what the next start does: it deals with the staging folder of the ended
    // download, after which just the live pack may remain.
    recover_abandoned_stagings(h.root);
    EXPECT_EQ(test::tree(elsewhere), outside) << static_cast<int>(step);
    EXPECT_EQ(links_in(h.live), expected_links) << static_cast<int>(step);
    EXPECT_EQ(h.root_entries(), (std::vector<std::string>{"2026.10.1"}));
  }
}

TEST(DataDownload, NothingIsCleanedUpUnderARelativeRoot) {
  Host h;
  h.publish(FILES);
  // Relative paths start at the test's folder from here on, so "rel" lies inside it.
  const test::ScopedWorkingFolder here(h.dir.path());
  fs::create_directories("rel/2025.4.2");
  test::write_text(h.dir / "rel" / "2025.4.2" / "manifest.json", "{}");
  const Status result = fetch_data_pack(h.agent, h.pack_url, "rel", "2026.10.1");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(fs::exists(h.dir / "rel" / "2026.10.1" / "stars.bin"));
  // Under an absolute root an equal folder is removed, as OnlyOtherVersionPacksAreCleanedUp shows.
  EXPECT_TRUE(fs::exists(h.dir / "rel" / "2025.4.2" / "manifest.json"));
}

// The download thread: status Done, then the pack is chosen again and published.
TEST(DataDownload, TheThreadPublishesTheNewPack) {
  Host h;
  // A generated pack with real contents, since the thread goes on to load it; the repeated letters
  // in FILES are no catalogue.
  test::PackContents contents = test::small_pack();
  test::write_pack(h.dir / "built", contents);
  std::vector<PackFile> files;
  for (const auto& e : fs::directory_iterator(h.dir / "built"))
    if (e.path().filename() != "manifest.json") files.push_back({e.path().filename().string(), test::read_text(e.path())});
  Json entries = Json::array();
  for (const PackFile& f : files) entries.push_back(entry_of(f));
  h.publish(files, Json{{"version", "2026.10.1"}, {"files", entries}}.dump());

  // Both values are taken before the start, as the waits below look for a change from them.
  const auto pack = current_data_pack();
  const uint32_t generation = CATALOGUE_GENERATION.load();
  // start_data_download has no parameters and reads the program's update settings, which point at
  // the test server until the test ends.
  test::ScopedUpdateConfig scoped(h.config());
  set_download_status({DownloadStatus::Idle{}});
  ASSERT_TRUE(start_data_download());
  EXPECT_TRUE(start_data_download()) << "one runs already; nothing more starts";
  // Waits up to ten seconds, in steps of ten milliseconds. The state must already be Downloading
  // when start_data_download returns, as an Idle one would end the loop at once.
  for (int i = 0; i < 1000 && std::holds_alternative<DownloadStatus::Downloading>(download_status().state); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::holds_alternative<DownloadStatus::Done>(download_status().state)) << data_status_line();
  // Done comes first; the pack is chosen again right after, on the same thread.
  for (int i = 0; i < 1000 && current_data_pack() == pack; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(current_data_pack());
  EXPECT_EQ(current_data_pack()->folder, h.live);
  EXPECT_TRUE(current_data_pack()->complete);
  // Two starts but one request for the manifest, so the second call did not begin another
  // download.
  EXPECT_EQ(h.requests_for("manifest.json"), 1u);
  // The catalogue is loaded after the pack has been published, so its generation needs a wait of
  // its own.
  for (int i = 0; i < 1000 && CATALOGUE_GENERATION.load() == generation; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(CATALOGUE_GENERATION.load(), generation) << "the new pack was loaded";
}

TEST(DataDownload, WithoutAnUpdateHostItFailsAtOnce) {
  const test::SavedSlots slots;
  // A default configuration names no feed address, so there is no host to ask.
  test::ScopedUpdateConfig scoped(UpdateConfig{});
  set_download_status({DownloadStatus::Idle{}});
  // Called directly and not through the thread, so the status can be read as soon as it returns.
  download_data_pack();
  EXPECT_EQ(data_status_line(), "Data download failed: no update host is configured");
}

TEST(DataDownload, FileDigests) {
  test::TempDir dir;
  test::write_text(dir / "abc", "abc");
  EXPECT_EQ(file_sha256_hex(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(file_sha256_hex(dir / "missing"), std::nullopt);
  EXPECT_EQ(file_sha256_hex(dir.path()), std::nullopt) << "a folder reads as an error";
  // The last part of the feed address gives way to the data folder and the version. The slash at
  // the end lets file paths be appended as they are.
  EXPECT_EQ(data_pack_url("https://h/orvessa/latest.json", "2026.10.1"), "https://h/orvessa/data/2026.10.1/");
}

}  // namespace
}  // namespace orvessa
