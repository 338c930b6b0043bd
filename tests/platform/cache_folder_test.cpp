// Trimming a cache folder: the least recently used entries go first, idle
// ones go whatever room is left, and nothing but the caller's entries (and
// dead writers' temporary files) is ever removed.
#include "platform/cache_folder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

const Clock::time_point NOW = Clock::time_point(std::chrono::seconds(1'900'000'000));

// A file of `bytes` bytes last read `read_ago` and last written `written_ago` before NOW.
void make_file(const fs::path& p, size_t bytes, std::chrono::seconds read_ago, std::chrono::seconds written_ago) {
  test::write_text(p, std::string(bytes, 'x'));
  auto at = [](std::chrono::seconds ago) {
    return timespec{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>((NOW - ago).time_since_epoch()).count()), 0};
  };
  const timespec times[2] = {at(read_ago), at(written_ago)};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
}

bool is_entry(std::string_view name) { return name.starts_with("e-"); }

TEST(CacheFolder, KeepsTheMostRecentlyUsedEntriesThatFitAndNoIdleOne) {
  const CacheLimits limits{.max_bytes = 1000, .max_idle = 30 * 24h};
  struct Case {
    const char* name;
    size_t bytes;
    std::chrono::seconds read_ago, written_ago;
    bool kept;
  };
  // By last use (the later of read and write): 30 min, 1 h, 2 h, 5 h (read
  // long after it was written), 10 h, 20 h, 40 days.
  const Case cases[] = {
      {"e-larger-than-the-bound", 1500, 30min, 30min, false},  // goes alone
      {"e-newest", 400, 1h, 50h, true},
      {"e-second", 300, 2h, 2h, true},
      {"e-read-lately", 250, 5h, 24h * 60, true},  // 950 bytes so far
      {"e-no-room", 100, 10h, 10h, false},         // 1050 would not fit
      {"e-small-but-older", 10, 20h, 20h, false},  // older than one that did not fit
      {"e-idle", 1, 24h * 40, 24h * 40, false},
  };
  test::TempDir dir;
  for (const Case& c : cases) make_file(dir / c.name, c.bytes, c.read_ago, c.written_ago);
  trim_cache_folder(dir.path(), is_entry, limits, NOW);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir / c.name), c.kept) << c.name;

  // Room for all: only the idle one goes.
  test::TempDir roomy;
  for (const Case& c : cases) make_file(roomy / c.name, c.bytes, c.read_ago, c.written_ago);
  trim_cache_folder(roomy.path(), is_entry, {.max_bytes = 1 << 20, .max_idle = limits.max_idle}, NOW);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(roomy / c.name), c.name != std::string("e-idle")) << c.name;
}

TEST(CacheFolder, RemovesNothingButItsOwnEntriesAndDeadWritersTemporaries) {
  test::TempDir dir;
  const fs::path folder = dir / "cache";
  fs::create_directories(folder / "e-folder");
  make_file(dir / "e-outside", 10, 24h * 400, 24h * 400);
  fs::create_symlink(dir / "e-outside", folder / "e-link");
  make_file(folder / "settings.cfg", 10, 24h * 400, 24h * 400);
  make_file(folder / "e-entry", 10, 24h * 400, 24h * 400);
  // A temporary file of a writer that has gone (no process can have the id
  // 2^22 + 1: pid_max is at most 2^22) and one of this process.
  make_file(folder / ".orvessa.tmp-4194305-0", 10, 1h, 1h);
  const fs::path own_temporary = folder / (".orvessa.tmp-" + std::to_string(::getpid()) + "-0");
  make_file(own_temporary, 10, 1h, 1h);

  trim_cache_folder(folder, is_entry, {.max_bytes = 0, .max_idle = 24h}, NOW);
  EXPECT_FALSE(fs::exists(folder / "e-entry"));
  EXPECT_FALSE(fs::exists(folder / ".orvessa.tmp-4194305-0"));
  EXPECT_TRUE(fs::exists(own_temporary));
  EXPECT_TRUE(fs::exists(folder / "settings.cfg"));
  EXPECT_TRUE(fs::is_symlink(folder / "e-link"));
  EXPECT_TRUE(fs::exists(dir / "e-outside"));
  EXPECT_TRUE(fs::is_directory(folder / "e-folder"));

  // A folder that is not there is no failure.
  trim_cache_folder(dir / "missing", is_entry, {.max_bytes = 0, .max_idle = 24h}, NOW);
}

// A cache folder that is a link leads somewhere others keep their files:
// nothing there is removed, whatever its name or age.
TEST(CacheFolder, AFolderThatIsALinkIsLeftAlone) {
  test::TempDir dir;
  const fs::path shared = dir / "shared";
  fs::create_directories(shared);
  make_file(shared / "e-entry", 10, 24h * 400, 24h * 400);
  make_file(shared / ".orvessa.tmp-4194305-0", 10, 1h, 1h);
  fs::create_symlink(shared, dir / "cache");

  trim_cache_folder(dir / "cache", is_entry, {.max_bytes = 0, .max_idle = 24h}, NOW);
  EXPECT_TRUE(fs::exists(shared / "e-entry"));
  EXPECT_TRUE(fs::exists(shared / ".orvessa.tmp-4194305-0"));
}

}  // namespace
}  // namespace orvessa::platform
