#include "data/pack_check.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <functional>

#include "base/json.h"
#include "base/sha256.h"
#include "platform/files.h"
#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa {

// A failure shows the problem's three texts.
void PrintTo(const PackProblem& p, std::ostream* os) { *os << p.file << " / " << p.reason << " / " << p.outcome; }

namespace {

using test::TempDir;
namespace fs = std::filesystem;

// Pieces far smaller than the check's own, so that a map spans several.
constexpr size_t PIECE = 4096;

// The small pack with digests, and a map of 10,000 bytes that is listed but
// named by no texture entry.
void write_checked_pack(const fs::path& folder, bool digests = true) {
  test::PackContents contents = test::small_pack();
  contents.digests = digests;
  std::string map;
  for (int i = 0; i < 10'000; ++i) map += static_cast<char>((i * 7 + 3) % 251);
  contents.files.push_back({"maps/earth.ovtx", map});
  test::write_pack(folder, contents);
}

std::string read_bytes(const fs::path& p) { return platform::read_file(p).bytes; }

// Flips `count` bytes of a file from `offset` on, keeping its length.
void flip(const fs::path& p, size_t offset, size_t count) {
  std::string bytes = read_bytes(p);
  for (size_t i = offset; i < offset + count && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  test::write_text(p, bytes);
}

// Rewrites the manifest's entry for `path` (or, with an empty path, the
// whole "files" list) through `edit`.
void edit_manifest(const fs::path& folder, const std::string& path, const std::function<void(Json&)>& edit) {
  Json root = *parse_json(read_bytes(folder / "manifest.json"));
  if (path.empty()) edit(root["files"]);
  for (Json& f : root["files"]) {
    if (!path.empty() && f.is_object() && f["path"] == path) edit(f);
  }
  test::write_text(folder / "manifest.json", root.dump());
}

PackProblem differs(std::string file, std::string reason, std::string outcome) {
  return {std::move(file), std::move(reason), std::move(outcome)};
}

TEST(PackCheck, FilesThatAreNotThePacksAreNamedWithWhatIsUsed) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    std::vector<PackProblem> problems;
    size_t files = 5;  // compared with their entries
  };
  const TempDir outside;
  const Case cases[] = {
      {"a whole pack", [](const fs::path&) {}, {}},
      {"bytes flipped inside stars.bin", [](const fs::path& p) { flip(p / "stars.bin", 30, 20); },
       {differs("stars.bin", "checksum mismatch", "its stars are shown as read")}},
      {"names.bin cut in half",
       [](const fs::path& p) { fs::resize_file(p / "names.bin", fs::file_size(p / "names.bin") / 2); },
       {differs("names.bin", "shorter than listed", "its names are shown as read")}},
      {"exoplanets.json one byte longer",
       [](const fs::path& p) { test::write_text(p / "exoplanets.json", read_bytes(p / "exoplanets.json") + " "); },
       {differs("exoplanets.json", "longer than listed", "its exoplanet systems are shown as read")}},
      {"a wrong digest for dso.json in the manifest",
       [](const fs::path& p) { edit_manifest(p, "dso.json", [](Json& f) { f["sha256"] = sha256_hex("x"); }); },
       {differs("dso.json", "checksum mismatch", "its deep-sky objects are shown as read")}},
      {"a map with a byte flipped in its third piece",
       [](const fs::path& p) { flip(p / "maps" / "earth.ovtx", 9000, 1); },
       {differs("maps/earth.ovtx", "checksum mismatch", "it is used as read")}},
      {"two files, in manifest order",
       [](const fs::path& p) {
         flip(p / "maps" / "earth.ovtx", 0, 1);
         flip(p / "stars.bin", 20, 1);
       },
       {differs("stars.bin", "checksum mismatch", "its stars are shown as read"),
        differs("maps/earth.ovtx", "checksum mismatch", "it is used as read")}},
      {"digests in upper case",
       [](const fs::path& p) {
         edit_manifest(p, "", [](Json& files) {
           for (Json& f : files) {
             std::string sha = f["sha256"].get<std::string>();
             for (char& ch : sha) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
             f["sha256"] = sha;
           }
         });
       },
       {}},
      // Missing files are the loader's to tell; a FIFO is never opened for good.
      {"a file missing and a FIFO",
       [](const fs::path& p) {
         fs::remove(p / "dso.json");
         fs::remove(p / "maps" / "earth.ovtx");
         ASSERT_EQ(::mkfifo((p / "maps" / "earth.ovtx").c_str(), 0644), 0);
       },
       {}, 3},
      // The loader reads stars.bin through a link there, so the check does;
      // the map's link, which nothing of the pack's loading follows, is not.
      {"links to damaged copies outside the pack",
       [&](const fs::path& p) {
         for (const char* f : {"stars.bin", "maps/earth.ovtx"}) {
           const fs::path copy = outside / fs::path(f).filename().string();
           fs::copy_file(p / f, copy);
           flip(copy, 40, 1);
           fs::remove(p / f);
           fs::create_symlink(copy, p / f);
         }
       },
       {differs("stars.bin", "checksum mismatch", "its stars are shown as read")}, 4},
      // Entries it cannot use are not damage: no digest, a digest that is no
      // digest, a path out of the pack, an entry that is no object.
      {"entries without a usable digest or path",
       [](const fs::path& p) {
         flip(p / "stars.bin", 30, 1);
         flip(p / "names.bin", 14, 1);
         flip(p / "dso.json", 5, 1);
         edit_manifest(p, "stars.bin", [](Json& f) { f.erase("sha256"); });
         edit_manifest(p, "names.bin", [](Json& f) { f["sha256"] = "abc"; });
         edit_manifest(p, "dso.json", [](Json& f) { f["path"] = "maps/../dso.json"; });
         edit_manifest(p, "", [](Json& files) { files.push_back(7); });
       },
       {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_checked_pack(dir.path());
    c.damage(dir.path());
    const PackCheck check = check_pack_files(dir.path(), PIECE, [] { return true; });
    EXPECT_TRUE(check.finished);
    EXPECT_EQ(check.problems, c.problems);
    EXPECT_EQ(check.files, c.files);
  }
}

TEST(PackCheck, NothingToCheckAndAStop) {
  TempDir dir;
  // Without digests the damage is not the check's to see.
  write_checked_pack(dir.path(), false);
  flip(dir / "stars.bin", 30, 1);
  PackCheck check = check_pack_files(dir.path(), PIECE, [] { return true; });
  EXPECT_TRUE(check.problems.empty());
  EXPECT_EQ(check.files, 0u);

  // A manifest that cannot be read: nothing, at once.
  fs::remove(dir / "manifest.json");
  ASSERT_EQ(::mkfifo((dir / "manifest.json").c_str(), 0644), 0);
  check = check_pack_files(dir.path(), PIECE, [] { return true; });
  EXPECT_TRUE(check.finished);
  EXPECT_EQ(check.files, 0u);

  // Stopped in the map, after the catalogue files: unfinished, and what it
  // found before is no verdict.
  TempDir other;
  write_checked_pack(other.path());
  flip(other / "stars.bin", 30, 1);
  int pieces = 0;
  check = check_pack_files(other.path(), PIECE, [&] { return ++pieces < 6; });
  EXPECT_FALSE(check.finished);
  EXPECT_EQ(pieces, 6);
}

TEST(PackCheck, TheLoadersWordOnAFileComesFirst) {
  const PackReport loaded{"pack", {{"stars.bin", "unsupported or truncated", "only the built-in stars are shown"}}};
  const PackReport report =
      with_check_problems(loaded, {differs("stars.bin", "shorter than listed", "its stars are shown as read"),
                                   differs("names.bin", "checksum mismatch", "its names are shown as read")});
  EXPECT_EQ(report.folder, "pack");
  EXPECT_EQ(report.problems,
            (std::vector<PackProblem>{loaded.problems[0], differs("names.bin", "checksum mismatch",
                                                                  "its names are shown as read")}));
}

}  // namespace
}  // namespace orvessa
