// The identity of Mesa's on-disk shader cache: found where Mesa itself puts
// it, the same while the cache is used, and new once it is emptied.
#include "platform/driver_cache.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

TEST(DriverCache, ChangesWhenTheCacheIsEmptiedAndOnlyThen) {
  test::TempDir dir;
  const ScopedEnv cache_dir("MESA_SHADER_CACHE_DIR", dir.path().string()), disable("MESA_SHADER_CACHE_DISABLE", std::nullopt),
      old_disable("MESA_GLSL_CACHE_DISABLE", std::nullopt);
  const std::string none = gpu_driver_cache_identity();
  EXPECT_EQ(none.rfind(dir.path().string() + "\n", 0), 0u) << none;

  // Mesa makes its folder, an index and entries; using the cache afterwards
  // adds and rewrites entries but keeps the folder and its index.
  const fs::path db = dir / "mesa_shader_cache_db";
  fs::create_directories(db / "part0");
  test::write_text(db / "index", "index");
  const std::string made = gpu_driver_cache_identity();
  EXPECT_NE(made, none);
  test::write_text(db / "part0" / "mesa_cache.db", "more");
  fs::create_directories(db / "part7");
  test::write_text(db / "index", "rewritten in place");
  EXPECT_EQ(gpu_driver_cache_identity(), made);

  // Emptied: the folder removed and made again, or only what it held. (The
  // old folder and index are kept elsewhere, so that the file system cannot
  // hand their inodes to the new ones within one tick of its clock.)
  fs::rename(db, dir / "old folder");
  EXPECT_EQ(gpu_driver_cache_identity(), none);
  fs::create_directories(db);
  test::write_text(db / "index", "index");
  const std::string again = gpu_driver_cache_identity();
  EXPECT_NE(again, made);
  fs::create_hard_link(db / "index", dir / "old index");
  fs::remove(db / "index");
  test::write_text(db / "index", "index");
  EXPECT_NE(gpu_driver_cache_identity(), again);

  // The other kinds of cache count as well.
  const std::string before_multi_file = gpu_driver_cache_identity();
  fs::create_directories(dir / "mesa_shader_cache");
  EXPECT_NE(gpu_driver_cache_identity(), before_multi_file);
}

TEST(DriverCache, IsLookedForWhereMesaLooks) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string home_cache = (fs::path(user->pw_dir) / ".cache").string();
  struct Case {
    std::optional<std::string> dir, old_dir, xdg, disable;
    std::string starts;
  };
  const Case cases[] = {
      {"/m", "/g", "/x", std::nullopt, "/m\n"},
      {std::nullopt, "/g", "/x", "0", "/g\n"},
      {std::nullopt, std::nullopt, "/x", "false", "/x\n"},
      // Not HOME: Mesa takes the home folder from the password database.
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, home_cache + "\n"},
      {"/m", std::nullopt, std::nullopt, "1", "disabled"},
      {"/m", std::nullopt, std::nullopt, "true", "disabled"},
  };
  for (const Case& c : cases) {
    const ScopedEnv d("MESA_SHADER_CACHE_DIR", c.dir), g("MESA_GLSL_CACHE_DIR", c.old_dir), x("XDG_CACHE_HOME", c.xdg),
        off("MESA_SHADER_CACHE_DISABLE", c.disable), old_off("MESA_GLSL_CACHE_DISABLE", std::nullopt),
        h("HOME", "/somewhere/else");
    EXPECT_EQ(gpu_driver_cache_identity().rfind(c.starts, 0), 0u) << c.starts << " from " << gpu_driver_cache_identity();
  }
}

}  // namespace
}  // namespace orvessa::platform
