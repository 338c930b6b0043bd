#include "platform/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

Path next_temp_name(const Path& target) {
  Path p = target;
  p += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(TEMP_FILE_COUNTER.load());
  return p;
}

size_t entries(const Path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(AtomicWrite, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  TempDir dir;
  Path target = dir / "settings.cfg";
  write_text(target, "old");
  const uint64_t before = TEMP_FILE_COUNTER.load();
  ASSERT_FALSE(write_file_atomic(target, std::string_view("new content")));
  EXPECT_EQ(read_text(target), "new content");
  EXPECT_EQ(entries(dir.path()), 1u);
  ASSERT_FALSE(write_file_atomic(target, std::string_view("")));
  EXPECT_EQ(read_text(target), "");
  EXPECT_EQ(TEMP_FILE_COUNTER.load(), before + 2);
}

TEST(AtomicWrite, AnExistingTemporaryFileFailsTheWriteAndBothStay) {
  TempDir dir;
  Path target = dir / "settings.cfg";
  write_text(target, "old");
  Path temp = next_temp_name(target);
  write_text(temp, "left by a crash");
  std::error_code e = write_file_atomic(target, std::string_view("new"));
  EXPECT_EQ(e, std::errc::file_exists);
  EXPECT_EQ(read_text(target), "old");
  EXPECT_EQ(read_text(temp), "left by a crash");
}

TEST(AtomicWrite, AFailedRenameKeepsTheTargetAndRemovesTheTemporaryFile) {
  TempDir dir;
  Path target = dir / "settings.cfg";
  std::filesystem::create_directories(target / "inside");  // a folder cannot be replaced by a file
  const uint64_t before = TEMP_FILE_COUNTER.load();
  EXPECT_TRUE(write_file_atomic(target, std::string_view("new")));
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  EXPECT_EQ(entries(dir.path()), 1u);
  EXPECT_EQ(TEMP_FILE_COUNTER.load(), before + 1);  // consumed by a failed call too
}

TEST(AtomicWrite, AFailedWriteKeepsTheTargetAndRemovesTheTemporaryFile) {
  TempDir dir;
  Path target = dir / "settings.cfg";
  write_text(target, "old");
  std::error_code e;
  {
    test::ScopedFileSizeLimit small(4);  // the write itself fails, even for root
    e = write_file_atomic(target, std::string_view("far more than four bytes"));
  }
  EXPECT_EQ(e.value(), EFBIG);
  EXPECT_EQ(read_text(target), "old");
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(AtomicWrite, CreateNewRefusesAnExistingFile) {
  TempDir dir;
  Path p = dir / "settings.cfg.backup";
  write_text(p, "keep");
  OpenResult r = create_new_for_write(p);
  EXPECT_EQ(r.error, std::errc::file_exists);
  EXPECT_EQ(read_text(p), "keep");
  OpenResult fresh = create_new_for_write(dir / "new");
  ASSERT_FALSE(fresh.error);
  EXPECT_FALSE(fresh.file.write_all(std::string_view("x")));
}

TEST(Files, ReadFileReportsFoldersAndMissingFiles) {
  TempDir dir;
  EXPECT_EQ(read_file(dir / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_file(dir.path()).error, std::errc::is_a_directory);
  write_text(dir / "f", std::string("a\0b", 3));
  ReadResult r = read_file(dir / "f");
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.bytes, std::string("a\0b", 3));
}

}  // namespace
}  // namespace orvessa::platform
