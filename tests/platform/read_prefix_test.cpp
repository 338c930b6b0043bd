// Reading a user-named file: only regular files, never past the limit, and
// never waiting on a pipe or a device.
#include "platform/read_prefix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/io_error.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::TempDir;
using test::write_text;

TEST(ReadRegularFilePrefix, ReadsUpToTheLimit) {
  TempDir dir;
  write_text(dir / "small", "hello");
  EXPECT_EQ(read_regular_file_prefix(dir / "small", 100).bytes, "hello");
  EXPECT_EQ(read_regular_file_prefix(dir / "small", 5).bytes, "hello");
  EXPECT_EQ(read_regular_file_prefix(dir / "small", 3).bytes, "hel");
  write_text(dir / "empty", "");
  const ReadPrefixResult empty = read_regular_file_prefix(dir / "empty", 10);
  EXPECT_EQ(empty.step, ReadPrefixStep::Done);
  EXPECT_EQ(empty.bytes, "");

  // 9 MiB with an 8 MiB + 1 limit: exactly that many bytes, from the start.
  std::string big(9u << 20, 'a');
  big[0] = 'b';
  write_text(dir / "big", big);
  const ReadPrefixResult r = read_regular_file_prefix(dir / "big", (8u << 20) + 1);
  EXPECT_EQ(r.step, ReadPrefixStep::Done);
  EXPECT_EQ(r.bytes.size(), (8u << 20) + 1);
  EXPECT_EQ(r.bytes.front(), 'b');
}

TEST(ReadRegularFilePrefix, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  const Path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait for good
  for (const Path& p : {fifo, Path("/dev/zero"), Path("/dev/null"), dir.path()}) {
    const ReadPrefixResult r = read_regular_file_prefix(p, 100);
    EXPECT_EQ(r.step, ReadPrefixStep::NotRegular) << p;
    EXPECT_TRUE(r.bytes.empty());
  }
}

TEST(ReadRegularFilePrefix, AMissingFileFailsAtOpen) {
  TempDir dir;
  const ReadPrefixResult r = read_regular_file_prefix(dir / "missing.csv", 100);
  EXPECT_EQ(r.step, ReadPrefixStep::Open);
  EXPECT_EQ(io_error_text(r.error), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvessa::platform
