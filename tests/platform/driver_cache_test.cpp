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

// Where Mesa 25.0.7's software driver made its cache folders when a device
// was opened with these variables (traced with strace), and when it kept no
// cache at all.
TEST(DriverCache, IsLookedForWhereMesaLooks) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const std::string database_home = user->pw_dir;
  struct Case {
    const char* name;
    std::optional<std::string> dir, old_dir, xdg, home, disable, old_disable;
    std::string folder;  // the database kind's folder; empty: "disabled"
  };
  const std::nullopt_t unset = std::nullopt;
  const std::string in_home = "/h/.cache/mesa_shader_cache_db";
  const Case cases[] = {
      {"HOME, not the password database's home", unset, unset, unset, "/h", unset, unset, in_home},
      {"no HOME", unset, unset, unset, unset, unset, unset, database_home + "/.cache/mesa_shader_cache_db"},
      {"XDG_CACHE_HOME before HOME", unset, unset, "/x", "/h", unset, unset, "/x/mesa_shader_cache_db"},
      {"MESA_SHADER_CACHE_DIR first", "/m", "/g", "/x", "/h", unset, unset, "/m/mesa_shader_cache_db"},
      {"MESA_GLSL_CACHE_DIR next", unset, "/g", "/x", "/h", unset, unset, "/g/mesa_shader_cache_db"},
      {"an empty HOME", unset, unset, unset, "", unset, unset, "/.cache/mesa_shader_cache_db"},
      {"an empty XDG_CACHE_HOME counts", unset, unset, "", "/h", unset, unset, "/mesa_shader_cache_db"},
      {"an empty MESA_SHADER_CACHE_DIR counts", "", unset, "/x", "/h", unset, unset, "/mesa_shader_cache_db"},
      {"a relative XDG_CACHE_HOME stays relative", unset, unset, "rel", "/h", unset, unset, "rel/mesa_shader_cache_db"},
      {"disabled by yes", unset, unset, unset, "/h", "YES", unset, ""},
      {"disabled by 1", unset, unset, unset, "/h", "1", unset, ""},
      {"kept with false", unset, unset, unset, "/h", "False", unset, in_home},
      {"a word Mesa does not know keeps it", unset, unset, unset, "/h", "on", unset, in_home},
      {"so does an empty value", unset, unset, unset, "/h", "", unset, in_home},
      {"the older variable while the newer is unset", unset, unset, unset, "/h", unset, "t", ""},
      {"the older variable not when the newer is set", unset, unset, unset, "/h", "banana", "1", in_home},
  };
  for (const Case& c : cases) {
    const ScopedEnv d("MESA_SHADER_CACHE_DIR", c.dir), g("MESA_GLSL_CACHE_DIR", c.old_dir),
        x("XDG_CACHE_HOME", c.xdg), h("HOME", c.home), off("MESA_SHADER_CACHE_DISABLE", c.disable),
        old_off("MESA_GLSL_CACHE_DISABLE", c.old_disable);
    const std::string identity = gpu_driver_cache_identity();
    if (c.folder.empty()) {
      EXPECT_EQ(identity, "disabled") << c.name;
    } else {
      EXPECT_NE(identity.find("\n" + c.folder + " "), std::string::npos)
          << c.name << ": " << identity;
    }
  }
}

}  // namespace
}  // namespace orvessa::platform
