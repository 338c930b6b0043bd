#include "platform/file_copy.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/splitmix.h"
#include "platform/io_error.h"
#include "support/system_faults.h"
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

// Only a regular file is copied: a pipe without a writer would hold the copy
// for good, and a device's endless bytes would fill the disk.
TEST(FileCopy, OnlyARegularFileIsCopied) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_directory(dir / "folder");
  for (const char* name : {"pipe", "zero", "folder"}) {
    const std::error_code e = copy_file_new(dir / name, dir / "copy", 0644);
    EXPECT_EQ(io_error_text(e), name == std::string("folder") ? "Is a directory (os error 21)" : "Not a regular file")
        << name;
    EXPECT_FALSE(fs::exists(dir / "copy")) << name;
  }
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

// A copy between two file systems goes through plain reads and writes, and
// a write there may store fewer bytes than asked: it goes on where it
// stopped. The file is longer than one read, and its bytes never repeat.
TEST(FileCopy, WritesCutShortGoOnWhereTheyStopped) {
  test::TempDir dir;
  std::string bytes(200003, '\0');
  uint64_t seed = 9001;
  for (char& c : bytes) c = static_cast<char>(splitmix_next(seed));
  test::write_text(dir / "from", bytes);
  fs::create_directory(dir / "to");
  test::FileWriteFaults::Plan plan;
  plan.cut_every = 4093;
  plan.refuse_kernel_copies = true;
  const test::FileWriteFaults faults(dir / "to", plan);
  ASSERT_FALSE(copy_file_new(dir / "from", dir / "to" / "stars.bin", 0644));
  EXPECT_GT(faults.cut_writes(), 0u);
  EXPECT_TRUE(test::read_text(dir / "to" / "stars.bin") == bytes) << "the copy differs from the file";
}

}  // namespace
}  // namespace orvessa::platform
