#include "platform/file_copy.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileCopy, ANewNameIsNeverWrittenThrough) {
  test::TempDir dir;
  test::write_text(dir / "from", "program");
  test::write_text(dir / "victim", "keep me");
  fs::create_symlink(dir / "victim", dir / "link");
  EXPECT_EQ(copy_file_new(dir / "from", dir / "link", 0755), std::errc::file_exists);
  EXPECT_EQ(copy_file_new(dir / "from", dir / "victim", 0755), std::errc::file_exists);
  EXPECT_EQ(test::read_text(dir / "victim"), "keep me");
  EXPECT_EQ(link_or_copy(dir / "from", dir / "link"), std::errc::file_exists);

  EXPECT_FALSE(copy_file_new(dir / "from", dir / "copy", 0750));
  EXPECT_EQ(test::read_text(dir / "copy"), "program");
  EXPECT_EQ(fs::status(dir / "copy").permissions(), fs::perms(0750));
  EXPECT_EQ(copy_file_new(dir / "missing", dir / "copy2", 0644), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(dir / "copy2"));
}

TEST(FileCopy, ALinkWhereTheFileSystemAllowsOneElseACopy) {
  test::TempDir dir;
  test::write_text(dir / "from", "program");
  fs::permissions(dir / "from", fs::perms(0751));
  ASSERT_FALSE(link_or_copy(dir / "from", dir / "second"));
  struct stat a {}, b {};
  stat((dir / "from").c_str(), &a);
  stat((dir / "second").c_str(), &b);
  EXPECT_EQ(a.st_ino, b.st_ino);

  // Memory-backed /dev/shm is another file system: no link across, so a copy.
  struct stat shm {};
  if (stat("/dev/shm", &shm) != 0 || shm.st_dev == a.st_dev) GTEST_SKIP() << "no second file system at /dev/shm";
  const fs::path other = fs::path("/dev/shm") / ("orvessa-copy-" + std::to_string(getpid()));
  ASSERT_FALSE(link_or_copy(dir / "from", other));
  EXPECT_EQ(test::read_text(other), "program");
  EXPECT_EQ(fs::status(other).permissions(), fs::perms(0751));
  fs::remove(other);
}

}  // namespace
}  // namespace orvessa::platform
