#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/splitmix.h"
#include "platform/io_error.h"

#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa::platform {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

Path next_temp_name(const Path& target) {
  return target.parent_path() / (".orvessa.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(TEMP_FILE_COUNTER.load()));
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

std::string temporary_of(long pid, const std::string& n) { return ".orvessa.tmp-" + std::to_string(pid) + "-" + n; }

TEST(AtomicWrite, RemovesOnlyTheStaleTemporaryFilesOfItsFolder) {
  TempDir dir;
  const Path target = dir / "settings.cfg";
  const long gone = test::ended_process(), running = ::getppid(), self = ::getpid();
  // A temporary name says nothing of its target: whatever a killed save was
  // writing in this folder goes.
  const std::vector<std::string> stale = {temporary_of(gone, "0"), temporary_of(gone, "241")};
  const std::vector<std::string> kept = {
      temporary_of(running, "3"),      // its writer may still finish
      temporary_of(self, "99999"),     // this process's own
      temporary_of(gone, "1") + ".x",  // not a temporary name
      temporary_of(gone, "x"),
      "settings.cfg" + temporary_of(gone, "1"),
      ".orvessa.tmp-" + std::to_string(gone),
      ".orvessa.tmp--1",
      ".orvessa.tmp-0-1",
      "settings.cfg.tmp-" + std::to_string(gone) + "-1",  // the user's, whatever it looks like
  };
  for (const auto& name : stale) write_text(dir / name, "half");
  for (const auto& name : kept) write_text(dir / name, "keep");
  ASSERT_FALSE(write_file_atomic(target, std::string_view("saved")));
  EXPECT_EQ(read_text(target), "saved");
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(read_text(dir / name), "keep") << name;
}

// Saves killed at random moments never damage the target, and the next save
// clears what they left behind.
TEST(AtomicWrite, SavesKilledHalfWayLeaveNothingAfterTheNextSave) {
  TempDir dir;
  const Path target = dir / "settings.cfg";
  const std::string content(256 * 1024, 'a');
  ASSERT_FALSE(write_file_atomic(target, std::string_view(content)));
  uint64_t seed = 20261001;
  for (int round = 0; round < 20; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (;;) (void)write_file_atomic(target, std::string_view(content));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(splitmix_next(seed) % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(read_text(target), content) << "round " << round;
  }
  ASSERT_FALSE(write_file_atomic(target, std::string_view("after")));
  EXPECT_EQ(read_text(target), "after");
  EXPECT_EQ(entries(dir.path()), 1u) << "temporary files of killed saves remain";
}

TEST(AtomicWrite, ANameAsLongAsTheSystemAllowsCanBeWritten) {
  TempDir dir;
  const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GE(name_max, 255);
  const Path target = dir / std::string(255, 's');
  ASSERT_FALSE(write_file_atomic(target, std::string_view("first")));
  ASSERT_FALSE(write_file_atomic(target, std::string_view("second")));
  EXPECT_EQ(read_text(target), "second");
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

TEST(Files, ReadFileReadsOnlyRegularFilesAndNeverWaits) {
  TempDir dir;
  EXPECT_EQ(read_file(dir / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(read_file(dir.path()).error, std::errc::is_a_directory);
  const Path fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would wait for good
  const Path link = dir / "settings.cfg";
  std::filesystem::create_symlink("/dev/zero", link);  // endless bytes
  for (const Path& p : {fifo, link, Path("/dev/null")}) {
    const ReadResult r = read_file(p);
    EXPECT_EQ(r.error, FileRefusal::NotRegularFile) << p;
    EXPECT_EQ(io_error_text(r.error), "Not a regular file") << p;
    EXPECT_TRUE(r.bytes.empty());
  }
  write_text(dir / "f", std::string("a\0b", 3));
  ReadResult r = read_file(dir / "f");
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.bytes, std::string("a\0b", 3));
  // The system's own files that say their size is 0 are read whole.
  const ReadResult status = read_file("/proc/self/status");
  ASSERT_FALSE(status.error);
  EXPECT_NE(status.bytes.find("\nPid:"), std::string::npos);
}

// A write may store fewer bytes than it was asked to (a slow device, a
// signal): each one goes on from the byte where the last one stopped. The
// bytes never repeat, so a write that starts again from the front shows.
TEST(Files, WritesCutShortGoOnWhereTheyStopped) {
  std::string bytes(20011, '\0');
  uint64_t seed = 7340033;
  for (char& c : bytes) c = static_cast<char>(splitmix_next(seed));
  using Writer = std::function<std::error_code(const Path&, std::string_view)>;
  const std::pair<const char*, Writer> writers[] = {
      {"plain", [](const Path& p, std::string_view b) { return write_file(p, b); }},
      {"atomic", [](const Path& p, std::string_view b) { return write_file_atomic(p, b); }},
      {"replacing", [](const Path& p, std::string_view b) { return write_file_replacing(p, b); }},
  };
  // Cut where a page ends, at an odd stride, and at every byte.
  for (const uint64_t cut_every : {uint64_t{4093}, uint64_t{7}, uint64_t{1}}) {
    for (const auto& [what, write] : writers) {
      SCOPED_TRACE(std::string(what) + ", cut every " + std::to_string(cut_every) + " bytes");
      TempDir dir;
      const Path target = dir / "settings.cfg";
      test::FileWriteFaults::Plan plan;
      plan.cut_every = cut_every;
      const test::FileWriteFaults faults(dir.path(), plan);
      ASSERT_FALSE(write(target, bytes));
      EXPECT_GT(faults.cut_writes(), 0u);
      EXPECT_TRUE(read_text(target) == bytes) << "the file differs from what was written";
    }
  }
}

}  // namespace
}  // namespace orvessa::platform
