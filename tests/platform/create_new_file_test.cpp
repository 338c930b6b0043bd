// Exports under a new name: the bytes arrive whole or not at all, and nothing
// that is already there is ever replaced.
#include "platform/create_new_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/io_error.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

// Counts the names directly in the folder, without following links or going into subfolders, so a
// temporary file left behind shows as one more.
size_t entries(const Path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(CreateNewFile, WritesTheBytesAndLeavesNoTemporaryFile) {
  TempDir dir;
  const Path target = dir / "spectrum.csv";
  // The result holds an error or nothing, so false means the file was made.
  EXPECT_FALSE(create_new_file(target, "a,b\n1,2\n"));
  EXPECT_EQ(read_text(target), "a,b\n1,2\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  EXPECT_FALSE(create_new_file(dir / "empty.csv", ""));
  EXPECT_EQ(read_text(dir / "empty.csv"), "");
}

TEST(CreateNewFile, ANameAsLongAsTheSystemAllowsCanBeTaken) {
  TempDir dir;
  ASSERT_GE(::pathconf(dir.path().c_str(), _PC_NAME_MAX), 255);
  // 251 letters and the 4 characters of ".csv" make 255, the usual limit, so a temporary name made
  // by lengthening the target's would be refused.
  const Path target = dir / (std::string(251, 'n') + ".csv");
  EXPECT_FALSE(create_new_file(target, "a,b\n"));
  EXPECT_EQ(read_text(target), "a,b\n");
  EXPECT_EQ(entries(dir.path()), 1u);
  const std::optional<CreateNewError> again = create_new_file(target, "other");
  ASSERT_TRUE(again);
  EXPECT_EQ(io_error_text(again->code), "File exists (os error 17)");
  EXPECT_EQ(read_text(target), "a,b\n");
}

TEST(CreateNewFile, AnythingAtTheNameIsRefusedAndStaysAsItWas) {
  TempDir dir;
  const Path file = dir / "taken.csv";
  write_text(file, "precious");
  const Path folder = dir / "folder";
  std::filesystem::create_directory(folder);
  // A check that follows links would report this name as free, since what it points to does not
  // exist.
  const Path dangling = dir / "link.csv";
  std::filesystem::create_symlink(dir / "nowhere", dangling);

  for (const Path& target : {file, folder, dangling}) {
    const std::optional<CreateNewError> e = create_new_file(target, "new bytes");
    ASSERT_TRUE(e) << target;
    EXPECT_EQ(e->step, CreateNewStep::Create);
    EXPECT_EQ(io_error_text(e->code), "File exists (os error 17)");
  }
  EXPECT_EQ(read_text(file), "precious");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // Had the link been followed, the new bytes would have landed here.
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
  // The file, the folder and the link: the three refused calls left no temporary file.
  EXPECT_EQ(entries(dir.path()), 3u);
}

TEST(CreateNewFile, AMissingFolderFailsAtCreation) {
  TempDir dir;
  const std::optional<CreateNewError> e = create_new_file(dir / "missing" / "x.csv", "x");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->step, CreateNewStep::Create);
  EXPECT_EQ(io_error_text(e->code), "No such file or directory (os error 2)");
}

TEST(CreateNewFile, AFailedWriteLeavesNeitherFileBehind) {
  TempDir dir;
  const Path target = dir / "big.csv";
  std::optional<CreateNewError> e;
  {
    // The limit lasts only for this block, so it is lifted before the checks. With 5000 bytes
    // against 1000, creating the file succeeds and the failure comes in the write step.
    test::ScopedFileSizeLimit limit(1000);  // as a full disk would
    e = create_new_file(target, std::string(5000, 'x'));
  }
  ASSERT_TRUE(e);
  EXPECT_EQ(e->step, CreateNewStep::Write);
  EXPECT_EQ(io_error_text(e->code), "File too large (os error 27)");
  EXPECT_EQ(entries(dir.path()), 0u);
}

}  // namespace
}  // namespace orvessa::platform
