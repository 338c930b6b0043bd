/*
 * Exercises how a data pack is located and how its manifest.json is turned into a DataPack. The
 * probing tests build a throwaway folder, write a manifest into it, probe the folder and compare
 * the result field by field. Between them they pin the search order, which manifests count as a
 * pack, when a pack is complete, and the defaults used for malformed texture entries. Path strings
 * are also checked on their own, since a listed path must stay inside the pack folder.
 */
#include "data/data_pack.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "platform/paths.h"
#include "support/pack_builder.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// Overwrites the manifest but leaves the other files in dir alone, so one set of data files can be
// probed against many manifests in turn.
std::optional<DataPack> probe_text(const TempDir& dir, const std::string& manifest) {
  test::write_text(dir / "manifest.json", manifest);
  return probe_data_pack(dir.path());
}

TEST(DataPack, CandidatesInOrder) {
  const fs::path exe_dir = platform::executable_path()->parent_path();
  // Held for the whole test, because both the last candidate and data_pack_root() are built from
  // it.
  ScopedEnv local("LOCALAPPDATA", "/l");
  {
    ScopedEnv data("ORVESSA_DATA", "/packs/mine");
    EXPECT_EQ(data_pack_candidates(), (std::vector<fs::path>{"/packs/mine", exe_dir / "data",
                                                             exe_dir / ".." / "share" / "orvessa" / "data",
                                                             "/l/Orvessa/data/2026.10.1"}));
  }
  {
    ScopedEnv data("ORVESSA_DATA", "");  // set but empty: the working folder's manifest
    EXPECT_EQ(data_pack_candidates().front(), fs::path());
  }
  ScopedEnv data("ORVESSA_DATA", std::nullopt);
  // Unset drops the first candidate altogether, unlike set but empty: the two places near the
  // executable and the one under LOCALAPPDATA remain.
  EXPECT_EQ(data_pack_candidates().size(), 3u);
  EXPECT_EQ(data_pack_root(), fs::path("/l/Orvessa/data"));
}

TEST(DataPack, ManifestsThatAreNoPack) {
  TempDir dir;
  EXPECT_FALSE(probe_data_pack(dir.path()));  // no manifest
  // The UTF-16 text holds ten characters of two bytes each. Its length of 20 must be given, since
  // a string built from the bare literal would end at the first NUL, after "{".
  const std::string not_packs[] = {
      "",
      "{\"version\": ",
      "\xEF\xBB\xBF{\"version\": \"2026.10.1\", \"files\": []}",          // byte-order mark
      std::string("{\0\"\0v\0\"\0:\0 \0\"\0x\0\"\0}\0", 20),               // UTF-16
      "{\"version\": \"\xff\", \"files\": []}",                            // not UTF-8
  };
  for (const std::string& m : not_packs) EXPECT_FALSE(probe_text(dir, m)) << m;
  fs::create_directory(dir / "sub");
  fs::create_directory(dir / "sub" / "manifest.json");
  EXPECT_FALSE(probe_data_pack(dir / "sub"));
}

// A folder without a manifest holds no pack, and that is no fault; a
// manifest.json that is there but cannot be read is no pack either, and the
// probe says why, for the user. Nothing here may wait on a pipe or read a
// device for good.
TEST(DataPack, WhyAManifestThatIsThereCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes <folder>/manifest.json
    std::string problem;                        // empty: no manifest at all
  };
  auto text = [](std::string t) { return [t](const fs::path& m) { test::write_text(m, t); }; };
  // The size has to be judged before the content: if the NUL tail were parsed, the problem would
  // be a syntax error and not the size limit.
  auto sized = [](uintmax_t bytes) {
    return [bytes](const fs::path& m) {
      test::write_text(m, "{}");
      fs::resize_file(m, bytes);  // a NUL tail: not JSON, if it were read
    };
  };
  // Problems are compared as whole strings, so a change in the JSON parser's or the system's
  // wording fails here. A dangling link counts as no manifest, while a link to itself is reported.
  // Opening a FIFO for reading blocks until a writer comes and /dev/zero never ends, so a probe
  // that simply opened and read them would hang the test. The cut-short text is 12 characters long
  // with its trailing blank, hence column 12.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, ""},
      {"a link to nothing", [](const fs::path& m) { fs::create_symlink("gone.json", m); }, ""},
      {"a FIFO", [](const fs::path& m) { ASSERT_EQ(::mkfifo(m.c_str(), 0644), 0); }, "not a regular file"},
      {"a folder", [](const fs::path& m) { fs::create_directory(m); }, "not a regular file"},
      {"a link to /dev/zero", [](const fs::path& m) { fs::create_symlink("/dev/zero", m); }, "not a regular file"},
      {"a link to itself", [](const fs::path& m) { fs::create_symlink("manifest.json", m); },
       "Too many levels of symbolic links"},
      {"50 MB", sized(50'000'000), "larger than 10 MiB"},
      {"one byte over 10 MiB", sized((10u << 20) + 1), "larger than 10 MiB"},
      {"not UTF-8", text("{\"version\": \"\xff\", \"files\": []}"), "not UTF-8 text"},
      {"garbage", text("garbage"),
       "syntax error while parsing value - invalid literal; last read: 'g' at line 1 column 1"},
      {"cut short", text("{\"version\": "),
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 "
       "column 12"},
      {"a byte-order mark", text("\xEF\xBB\xBF{\"files\": []}"),
       "syntax error while parsing value - unexpected byte-order mark at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, as the links, the FIFO and the folder all need the name
    // manifest.json to be free.
    TempDir dir;
    c.make(dir / "manifest.json");
    const PackProbe probe = probe_pack_folder(dir.path());
    EXPECT_FALSE(probe.pack);
    EXPECT_EQ(probe.problem, c.problem);
  }
  // Exactly 10 MiB is read: blanks around an empty object.
  TempDir dir;
  // Two braces and 10,485,758 blanks make 10,485,760 bytes, so the limit itself is still allowed.
  // An object with no members is enough to count as a pack.
  test::write_text(dir / "manifest.json", "{}" + std::string((10u << 20) - 2, ' '));
  const PackProbe probe = probe_pack_folder(dir.path());
  EXPECT_TRUE(probe.pack);
  EXPECT_EQ(probe.problem, "");
  // A candidate that is not there, or is a file, holds no pack.
  EXPECT_EQ(probe_pack_folder(dir / "nowhere").problem, "");
  EXPECT_EQ(probe_pack_folder(dir / "manifest.json").problem, "");
}

TEST(DataPack, CompletenessAndSize) {
  TempDir dir;
  test::write_text(dir / "a.bin", "12345");
  test::write_text(dir / "empty.bin", "");
  fs::create_directory(dir / "maps");
  test::write_text(dir / "maps" / "b.bin", "xy");
  struct Case {
    std::string files;  // the "files" member, or "" for none
    bool complete;
    uint64_t total;
  };
  // The total adds up the declared sizes, even for files that are missing or refused. A size that
  // is absent, negative or not an integer counts as 0, so 5.0 does not match the five bytes of
  // a.bin, while -1 matches empty.bin. Complete needs a "files" array whose entries all name a
  // regular file of exactly the declared size; an empty array passes, a missing one does not. In
  // the wrapping row, 2^64 - 1 plus 2 gives 1.
  const Case cases[] = {
      {"[]", true, 0},
      {"", false, 0},
      {R"("files")", false, 0},
      {R"([{"path": "a.bin", "size": 5}, {"path": "maps/b.bin", "size": 2}])", true, 7},
      {R"([{"path": "a.bin", "size": 4}])", false, 4},
      {R"([{"path": "empty.bin"}])", true, 0},
      {R"([{"path": "a.bin"}])", false, 0},
      {R"([{"path": "a.bin", "size": 5.0}])", false, 0},
      {R"([{"path": "empty.bin", "size": -1}])", true, 0},
      {R"([{"path": 5, "size": 1}, {"path": "a.bin", "size": 5}])", false, 6},
      {R"([{"path": "missing.bin", "size": 1}])", false, 1},
      {R"([7, {"path": "a.bin", "size": 5}])", false, 5},
      {R"([{"path": "maps", "size": 0}])", false, 0},  // a folder is not a listed file
      {R"([{"path": "a.bin", "size": 18446744073709551615}, {"path": "maps/b.bin", "size": 2}])", false, 1},  // wraps
      // Paths that could leave the folder are never looked at.
      {R"([{"path": "../a.bin", "size": 5}])", false, 5},
      {R"([{"path": "maps/../a.bin", "size": 5}])", false, 5},
      {R"([{"path": "maps//b.bin", "size": 2}])", false, 2},
  };
  for (const Case& c : cases) {
    const std::string m = c.files.empty() ? R"({"version": "1"})" : R"({"version": "1", "files": )" + c.files + "}";
    std::optional<DataPack> p = probe_text(dir, m);
    ASSERT_TRUE(p) << m;
    EXPECT_EQ(p->complete, c.complete) << m;
    EXPECT_EQ(p->total_bytes, c.total) << m;
    EXPECT_EQ(p->folder, dir.path());
  }
  // Valid JSON that is not an object still gives a pack, only an empty and incomplete one.
  std::optional<DataPack> array = probe_text(dir, "[]");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->version, "");
  EXPECT_FALSE(array->complete);
  EXPECT_TRUE(array->textures.empty());
  // The version is kept as written, blanks included; one that is not a string reads as empty.
  EXPECT_EQ(probe_text(dir, R"({"version": " 2026.10.1 "})")->version, " 2026.10.1 ");
  EXPECT_EQ(probe_text(dir, R"({"version": 2026})")->version, "");
}

TEST(DataPack, TextureEntries) {
  TempDir dir;
  test::write_text(dir / "earth.ktx", "x");
  test::write_text(dir / "clouds.ktx", "x");
  std::optional<DataPack> p = probe_text(dir, R"({"textures": {
    "earth": {"mean": [0.1, 0.2, 0.3, 0.4], "w": 4294967301, "gain": 2, "credit": "NASA",
              "files": {"color": "earth.ktx", "clouds": "clouds.ktx", "aux": "missing.ktx", "ring": 5}},
    "Earth": {"mean": [0.8], "gain": 2.0, "w": 12.0},
    "Mars": {"mean": ["x", 0.5], "gain": "2", "w": -1, "credit": 3},
    "moon": {"mean": 0.5},
    "pluto": "not an object",
    "ceres": null,
    "Escape": {"files": {"color": "/etc/passwd", "aux": "../earth.ktx", "clouds": "a//b", "ring": "earth.ktx\u0000x"}},
    "io": {"mean": []}
  }})");
  ASSERT_TRUE(p);
  std::vector<std::string> names;
  for (const PackTexture& t : p->textures) names.push_back(t.name);
  // Byte order of the keys: capitals first; the name is the key lower-cased.
  EXPECT_EQ(names, (std::vector<std::string>{"earth", "escape", "mars", "ceres", "earth", "io", "moon", "pluto"}));
  // "Earth" and "earth" lower-case to the same name but are not merged: index 0 comes from the
  // first, index 4 from the second. Missing mean components are filled with 0.3, and a w written
  // as 12.0 is not an integer, so it reads as 0.
  const PackTexture& big_earth = p->textures[0];
  EXPECT_EQ(big_earth.mean, (std::array<float, 3>{0.8f, 0.3f, 0.3f}));
  EXPECT_EQ(big_earth.gain, 2.0f);
  EXPECT_EQ(big_earth.w, 0u);
  EXPECT_FALSE(big_earth.color);
  const PackTexture& escape = p->textures[1];
  EXPECT_FALSE(escape.color);
  EXPECT_FALSE(escape.aux);
  EXPECT_FALSE(escape.clouds);
  EXPECT_FALSE(escape.ring);
  const PackTexture& mars = p->textures[2];
  // Defaults apply per component: "x" becomes 0.3 while the 0.5 after it is kept.
  EXPECT_EQ(mars.mean, (std::array<float, 3>{0.3f, 0.5f, 0.3f}));
  EXPECT_EQ(mars.gain, 1.0f);
  EXPECT_EQ(mars.w, 0u);
  EXPECT_EQ(mars.credit, "");
  const PackTexture& earth = p->textures[4];
  EXPECT_EQ(earth.mean, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
  // 4294967301 is 2^32 + 5.
  EXPECT_EQ(earth.w, 5u);  // the low 32 bits
  EXPECT_EQ(earth.gain, 2.0f);
  EXPECT_EQ(earth.credit, "NASA");
  EXPECT_EQ(earth.color, dir / "earth.ktx");
  EXPECT_EQ(earth.clouds, dir / "clouds.ktx");
  // A well-formed path is dropped as well when no such file exists in the pack.
  EXPECT_FALSE(earth.aux);
  EXPECT_FALSE(earth.ring);
  // ceres, io, moon and pluto: null, an empty mean, a mean that is a plain number, and a string in
  // place of the object.
  for (size_t k : {3, 5, 6, 7}) {
    EXPECT_EQ(p->textures[k].mean, (std::array<float, 3>{0.3f, 0.3f, 0.3f})) << names[k];
    EXPECT_EQ(p->textures[k].gain, 1.0f);
  }
}

TEST(DataPack, SafePaths) {
  // Two dots are a climb only as a whole part.
  for (const char* ok : {"stars.bin", "maps/earth.ktx", "a/b/c.d", ".hidden", "a.b.c", "f..b.bin", "x..y",
                         "maps/..earth.ktx", "a../b", "..a/b..", "..."}) {
    EXPECT_TRUE(is_safe_pack_path(ok)) << ok;
  }
  // Backslashes and drive prefixes are refused on every platform, and so are empty parts, as in
  // "a//b" or "a/". The elements are std::string so that the NUL inside the last one survives.
  for (std::string bad : std::initializer_list<std::string>{"", "/etc/passwd", "..", "../x", "a/../b", "a/..", "a//b", "a/", "/", "a\\b", "C:x",
                          "c:/x", std::string("a\0b", 3)}) {
    EXPECT_FALSE(is_safe_pack_path(bad)) << bad;
  }
}

}  // namespace
}  // namespace orvessa
