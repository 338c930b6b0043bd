/*
 * Checks how the per-user folders follow from environment variables, and how paths are joined.
 * Each case sets or clears the variables that could decide the answer, through ScopedEnv objects
 * confined to one block or loop pass, and compares the folder returned. The folder tests walk down
 * the order of fallback, from the Windows variables through any XDG one to HOME, and end with what
 * is returned when no variable helps.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::ScopedEnv;

TEST(Paths, JoinPath) {
  // An empty base adds no separator, so the result stays relative instead of becoming "/a".
  EXPECT_EQ(join_path("", "a"), Path("a"));
  EXPECT_EQ(join_path("x", "a"), Path("x/a"));
  EXPECT_EQ(join_path("x/", "a"), Path("x/a"));
}

TEST(Paths, PerUserFolderFollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> appdata, xdg, home;
    std::string expected;
  };
  // An empty APPDATA still wins, but an empty XDG_CONFIG_HOME is passed over as if unset, so HOME
  // decides.
  const Case cases[] = {
      {"/a", "/x", "/h", "/a/Orvessa"},
      {"", "/x", "/h", "Orvessa"},  // set but empty: the relative folder
      {std::nullopt, "/x", "/h", "/x/Orvessa"},
      {std::nullopt, "", "/h", "/h/.config/Orvessa"},
      {std::nullopt, std::nullopt, std::nullopt, "."},
  };
  for (const auto& c : cases) {
    ScopedEnv a("APPDATA", c.appdata), x("XDG_CONFIG_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(user_data_dir(), Path(c.expected)) << c.expected;
  }
}

TEST(Paths, ScreenshotAndDataPackFolders) {
  {
    ScopedEnv u("USERPROFILE", "/u"), h("HOME", "/h");
    EXPECT_EQ(screenshot_dir(), Path("/u/Pictures/Orvessa"));
  }
  {
    ScopedEnv u("USERPROFILE", std::nullopt), h("HOME", "/h");
    EXPECT_EQ(screenshot_dir(), Path("/h/Pictures/Orvessa"));
  }
  {
    ScopedEnv u("USERPROFILE", std::nullopt), h("HOME", std::nullopt);
    EXPECT_EQ(screenshot_dir(), Path("screenshots"));
  }
  {
    ScopedEnv l("LOCALAPPDATA", "/l"), a("APPDATA", "/a");
    EXPECT_EQ(data_pack_parent_dir(), Path("/l/Orvessa/data"));
  }
  {
    ScopedEnv l("LOCALAPPDATA", std::nullopt), a("APPDATA", "/a");
    EXPECT_EQ(data_pack_parent_dir(), Path("/a/Orvessa/data"));
  }
  {
    // The three variables ahead of HOME are cleared, since one inherited from the machine running
    // the tests would decide the folder instead.
    ScopedEnv l("LOCALAPPDATA", std::nullopt), a("APPDATA", std::nullopt), x("XDG_DATA_HOME", std::nullopt),
        h("HOME", "/h");
    EXPECT_EQ(data_pack_parent_dir(), Path("/h/.local/share/Orvessa/data"));
  }
  {
    ScopedEnv l("LOCALAPPDATA", std::nullopt), a("APPDATA", std::nullopt), x("XDG_DATA_HOME", std::nullopt),
        h("HOME", std::nullopt);
    EXPECT_EQ(data_pack_parent_dir(), Path("data"));
  }
}

TEST(Paths, GpuCacheFolderSitsBesideTheDriversCache) {
  struct Case {
    std::optional<std::string> local, xdg, home;
    std::string expected;
  };
  const Case cases[] = {
      {"/l", "/x", "/h", "/l/Orvessa/gpu cache"},
      {std::nullopt, "/x", "/h", "/x/Orvessa/gpu cache"},
      {std::nullopt, "", "/h", "/h/.cache/Orvessa/gpu cache"},
      {std::nullopt, std::nullopt, "", ""},  // nowhere to keep it: nothing is kept
  };
  for (const auto& c : cases) {
    ScopedEnv l("LOCALAPPDATA", c.local), x("XDG_CACHE_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(gpu_cache_dir(), Path(c.expected)) << c.expected;
  }
}

TEST(Paths, ExecutablePathIsTheRunningProgram) {
  Result<Path> exe = executable_path();
  ASSERT_TRUE(exe.ok());
  // The name must match the test program's own, so renaming that binary fails this check.
  EXPECT_EQ(exe->filename(), "orvessa_tests");
}

}  // namespace
}  // namespace orvessa::platform
