// The installer download and the executable swap against a local server:
// the refusals before any request, the size, digest and program checks, the
// swap that keeps the old program by a second name, and a failure at each
// step leaving "<exe>" a program that starts.
#include "update/installer_download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "support/https_server.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

// /bin/echo padded with zeros to `size` bytes: a program that still runs and
// shows that it is the new one.
std::string new_program(size_t size) {
  // The padding goes after the end of the ELF image, which the loader ignores, so the program
  // still runs. Bytes are only added, never cut: the exact sizes that the tests expect, such as
  // 99'999, hold as long as /bin/echo is smaller than that.
  std::string bytes = test::read_text("/bin/echo");
  if (bytes.size() < size) bytes.resize(size, '\0');
  return bytes;
}

// A fresh install in a temporary folder, plus the server that offers updates to it. The member
// order matters: `app`, `exe` and `www` derive from `dir`, and `server` needs both `www` and a
// certificate from `ca`.
struct Swap {
  test::TempDir dir;
  fs::path app = dir / "app";
  fs::path exe = app / "orvessa";
  fs::path www = dir / "www";
  std::string old_bytes = test::read_text("/bin/true");
  test::TestCa ca{dir / "ca", "Orvessa Test Root"};
  // The comma expression creates `www` before the server receives its path, because the
  // constructor body below runs too late for that.
  test::HttpsServer server{ca.issue({"localhost"}), (fs::create_directories(www), www), dir / "server"};
  std::vector<float> progress;

  // /bin/true stands in as the installed program: it exits with 0 and prints nothing, so it can be
  // told apart from echo by running it.
  Swap() {
    fs::create_directories(app);
    test::write_text(exe, old_bytes);
    fs::permissions(exe, fs::perms(0755));
  }

  UpdateConfig config(SwapFault fault = SwapFault::None) const {
    UpdateConfig c = test::test_update_config(ca);
    c.resolve = {server.pin()};
    c.swap_fault = fault;
    return c;
  }

  // Serves `bytes` as /<name> and describes it as a release.
  UpdateInfo publish(const std::string& name, const std::string& bytes) {
    // The digest is taken from the same bytes that are served, so an unmodified result passes
    // verification; tests that want a mismatch alter the returned copy.
    test::write_text(www / name, bytes);
    return UpdateInfo{"0.9.0", server.url("/" + name), sha256_hex(bytes), "", 0};
  }

  Status install(const UpdateInfo& info, SwapFault fault = SwapFault::None) {
    // Clearing first keeps the reports of an earlier install out of the checks on this one.
    progress.clear();
    return install_update(exe, info, config(fault), [this](float f) { progress.push_back(f); });
  }

  // What "<exe>" is now: "old" (the program from before, and it starts),
  // "new" (echo), or what went wrong.
  std::string program() const {
    // The exit code is looked at first, then the output: echo repeats the argument, while
    // /bin/true stays silent. Silence alone does not prove it is the old program, so the file is
    // then compared byte for byte.
    const test::ProcessResult r = test::run_process(exe, {"still here"});
    if (r.exit_code != 0) return "does not start";
    if (r.out == "still here\n") return "new";
    return test::read_text(exe) == old_bytes ? "old" : "something else";
  }
  // symlink_status looks at the name itself, so a dangling link also counts as present; a plain
  // fs::exists would follow it and answer no.
  bool exists(const std::string& suffix) const { return fs::exists(fs::symlink_status(exe.string() + suffix)); }
};

TEST(InstallerDownload, AVerifiedProgramIsSwappedInAndTheOldOneKeptByASecondName) {
  Swap s;
  // Taken before the install so that the inode can be compared with that of "<exe>.old"
  // afterwards.
  struct stat before {};
  ASSERT_EQ(stat(s.exe.c_str(), &before), 0);
  // Leftovers of an earlier attempt and update: a download name that is a
  // link to a file elsewhere, and an old copy.
  test::write_text(s.dir / "victim", "keep me");
  // If the download were written through this link, "victim" would be overwritten; the check on
  // its text below shows that the link itself was replaced.
  fs::create_symlink(s.dir / "victim", s.exe.string() + ".download");
  test::write_text(s.exe.string() + ".old", "the program before the last update");

  // 100'000 bytes is the smallest size accepted: the failure test below has 99'999 refused as too
  // small.
  const Status result = s.install(s.publish("orvessa-0.9.0", new_program(100'000)));
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(s.program(), "new");
  EXPECT_EQ(fs::file_size(s.exe), 100'000u);
  EXPECT_EQ(fs::status(s.exe).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_FALSE(s.exists(".download"));
  EXPECT_EQ(test::read_text(s.dir / "victim"), "keep me");
  struct stat old {};
  ASSERT_EQ(stat((s.exe.string() + ".old").c_str(), &old), 0);
  // An equal inode number means the file was renamed or hard-linked. It also shows that the
  // leftover ".old" text was replaced.
  EXPECT_EQ(old.st_ino, before.st_ino) << "the old program itself, not a copy";
  EXPECT_FALSE(s.progress.empty());
  // Equal neighbours are allowed; only a step backwards fails.
  EXPECT_TRUE(std::is_sorted(s.progress.begin(), s.progress.end()));
  EXPECT_FLOAT_EQ(s.progress.back(), 1.0f);
}

TEST(InstallerDownload, RefusalsBeforeAnyRequest) {
  Swap s;
  const std::string digest = sha256_hex("x");
  struct Case {
    std::string sha256, url, expected;
  };
  // A digest must be exactly 64 hex digits: the first three cases have 63, 65, and 64 with a "g"
  // among them. The URL cases carry a valid digest, so only the address can be the reason;
  // replacing the five letters of "https" with "http" leaves the rest of the URL intact.
  const Case cases[] = {
      {digest.substr(1), "https://localhost/o", "A verified SHA-256 checksum is required for updates"},
      {digest + "0", "https://localhost/o", "A verified SHA-256 checksum is required for updates"},
      {"g" + digest.substr(1), "https://localhost/o", "A verified SHA-256 checksum is required for updates"},
      {"", "https://localhost/o", "A verified SHA-256 checksum is required for updates"},
      {digest, s.server.url("/o").replace(0, 5, "http"), "HTTPS is required for updates"},
      {digest, "https:/", "HTTPS is required for updates"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, because a refusal must also clear a stale download, not merely
    // avoid making one.
    test::write_text(s.exe.string() + ".download", "stale");
    const Status result = s.install({"0.9.0", c.url, c.sha256, "", 0});
    EXPECT_EQ(result.ok() ? "installed" : result.error(), c.expected) << c.sha256 << " " << c.url;
    EXPECT_FALSE(s.exists(".download"));
  }
  EXPECT_TRUE(s.server.requests().empty());
  EXPECT_EQ(s.program(), "old");
}

TEST(InstallerDownload, AFailureAtAnyStepLeavesTheProgramThatStarts) {
  Swap s;
  const std::string good = new_program(100'000);
  std::string other_machine = good;
  // Publishing this hashes the changed bytes, so size and digest both pass and only the program
  // check can refuse it. The same holds for the 120'000 letters in `text`.
  other_machine[18] = 0x28;  // e_machine: 32-bit ARM
  const UpdateInfo release = s.publish("good", good);
  const UpdateInfo small = s.publish("small", new_program(99'999));
  const UpdateInfo text = s.publish("text", std::string(120'000, 'x'));
  const UpdateInfo arm = s.publish("arm", other_machine);
  UpdateInfo wrong = release;
  wrong.sha256 = sha256_hex("something else");
  UpdateInfo truncated = release;
  // The digest and the file stay those of the good release; only the way the server delivers the
  // body differs.
  truncated.url = s.server.url("/truncate/good");
  UpdateInfo stalled = release;
  stalled.url = s.server.url("/stall-body/good");
  UpdateInfo missing = release;
  missing.url = s.server.url("/absent");
  fs::path huge = s.www / "huge";
  test::write_text(huge, "");
  // One byte over the cap, 268435456 + 1. The digest in `too_big` is that of the good file, so the
  // expected text also shows that the size is judged before the digest.
  fs::resize_file(huge, MAX_INSTALLER_BYTES + 1);  // sparse: no disk is used
  UpdateInfo too_big = release;
  too_big.url = s.server.url("/huge");

  struct Case {
    const char* name;
    UpdateInfo info;
    // An empty text matches every failure, since any string starts with it; the two interrupted
    // bodies use this and check only that the install fails.
    std::string expected;  // the start of the failure text
    SwapFault fault = SwapFault::None;
  };
  const Case cases[] = {
      {"99,999 bytes", small, "Downloaded file is too small - aborting"},
      // The right bytes arrived, but the file holds another one: the digest
      // is of the file.
      {"a write that stored other bytes", release,
       "The download is corrupted (checksum mismatch) - nothing was changed.", SwapFault::CorruptWrite},
      {"wrong digest", wrong, "The download is corrupted (checksum mismatch) - nothing was changed."},
      {"not a program", text, "The download is not an x86-64 Linux program - nothing was changed."},
      {"another machine", arm, "The download is not an x86-64 Linux program - nothing was changed."},
      {"status", missing, "Download failed: " + missing.url + ": status code 404"},
      {"over the cap", too_big, "The update is 268435457 bytes, more than the 268435456 allowed - nothing was changed."},
      {"truncated body", truncated, ""},
      {"stalled body", stalled, ""},
  };
  // The cases share one Swap, so each starts from what the one before left behind; that is why
  // both the program and the missing download are checked every round.
  for (const Case& c : cases) {
    const Status result = s.install(c.info, c.fault);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_TRUE(result.error().starts_with(c.expected)) << c.name << ": " << result.error();
    EXPECT_FALSE(s.exists(".download")) << c.name;
    EXPECT_EQ(s.program(), "old") << c.name;
  }
}

TEST(InstallerDownload, AFailedSwapKeepsTheProgramAndTheVerifiedDownload) {
  Swap s;
  const UpdateInfo release = s.publish("good", new_program(150'000));

  // A file cannot be renamed over a folder, and the entry inside keeps a plain remove from
  // clearing it, so the old program cannot get its second name.
  fs::create_directory(s.exe.string() + ".old");
  test::write_text(fs::path(s.exe.string() + ".old") / "inside", "");
  Status result = s.install(release);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with("Could not move the old executable: ")) << result.error();
  EXPECT_EQ(s.program(), "old");
  // Unlike the failures above, which delete the download, this one comes after verification, so
  // the complete file stays.
  EXPECT_EQ(fs::file_size(s.exe.string() + ".download"), 150'000u) << "verified; kept for another try";
  // Without this, the loop below would meet the same obstacle and its check that ".old" is absent
  // would fail.
  fs::remove_all(s.exe.string() + ".old");

  struct Case {
    SwapFault fault;
    std::string expected;
  };
  // KeepOld fails while the old program gets its second name, Install while the new one takes its
  // place. In both cases no ".old" may remain and "<exe>" must still start.
  for (const Case& c : {Case{SwapFault::KeepOld, "Could not move the old executable: "},
                        Case{SwapFault::Install, "Could not install the new executable: "}}) {
    result = s.install(release, c.fault);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with(c.expected)) << result.error();
    EXPECT_EQ(s.program(), "old");
    EXPECT_FALSE(s.exists(".old"));
    EXPECT_TRUE(s.exists(".download"));
  }
  // The next try starts over and succeeds.
  result = s.install(release);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(s.program(), "new");
}

TEST(InstallerDownload, AFolderWhereTheDownloadGoesStopsBeforeAnyRequest) {
  Swap s;
  // The folder occupies the name the download is written to. The empty request list below shows
  // that this name is dealt with before the server is contacted.
  fs::create_directory(s.exe.string() + ".download");
  const Status result = s.install(s.publish("good", new_program(100'000)));
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().starts_with(s.exe.string() + ".download: ")) << result.error();
  EXPECT_TRUE(s.server.requests().empty());
  EXPECT_EQ(s.program(), "old");
}

TEST(InstallerDownload, ProgressNeedsALength) {
  Swap s;
  UpdateInfo release = s.publish("good", new_program(200'000));
  // Without a length there is no total to take a fraction of, so the install succeeds and the
  // callback is not called at all, not even with a final 1.0.
  release.url = s.server.url("/nolength/good");
  const Status result = s.install(release);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_TRUE(s.progress.empty());
}

TEST(InstallerDownload, ContentLengthAsATotal) {
  struct Case {
    // An absent header and an empty one are separate cases, though neither gives a total.
    std::optional<std::string> header;
    std::optional<uint64_t> total;
  };
  // "0" becomes 1, so a total is not zero and can be divided by. The largest 64-bit value is kept,
  // and one more gives no total instead of wrapping round. Spaces are not trimmed.
  const Case cases[] = {
      {"123", 123},       {"+5", 5},        {"0", 1},        {"18446744073709551615", UINT64_MAX},
      {std::nullopt, {}}, {"", {}},         {"+", {}},       {"-", {}},
      {"-5", {}},         {"12a", {}},      {" 12", {}},     {"18446744073709551616", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(content_length_total(c.header), c.total) << c.header.value_or("(none)");
}

TEST(InstallerDownload, ProgramHeaders) {
  const std::string echo = test::read_text("/bin/echo");
  const auto header = [](const std::string& bytes) {
    // 64 bytes is the length of a 64-bit ELF header. The span only refers to the string's memory,
    // so the string must outlive the call that reads it.
    return std::span(reinterpret_cast<const uint8_t*>(bytes.data()), std::min<size_t>(bytes.size(), 64));
  };
  EXPECT_TRUE(is_x86_64_program(header(echo)));
  struct Change {
    size_t at;
    char value;
  };
  // Each change alters one byte of a valid header, so each field must be checked on its own. Byte
  // 18 is the low byte of the machine number, here 0x3f instead of 0x3e for x86-64.
  for (const Change& c : {Change{0, 'x'}, Change{4, 1} /* 32-bit */, Change{5, 2} /* big-endian */,
                          Change{16, 1} /* relocatable object */, Change{18, 0x3e + 1}}) {
    std::string changed = echo;
    changed[c.at] = c.value;
    EXPECT_FALSE(is_x86_64_program(header(changed))) << c.at;
  }
  // All the fields changed above lie within these 40 bytes, yet a header cut short is refused. The
  // temporary string lives until the end of the statement, so the span stays valid.
  EXPECT_FALSE(is_x86_64_program(header(echo.substr(0, 40))));
}

TEST(InstallerDownload, TheWorkerReportsProgressThenInstalled) {
  Swap s;
  UpdateConfig config = s.config();
  // The worker takes no path as an argument; this setting points it at the temporary program.
  config.executable = s.exe;
  test::ScopedUpdateConfig scoped(config);
  auto [sender, receiver] = make_channel<UpdateMessage>();
  download_update(std::move(sender), s.publish("good", new_program(300'000)));
  std::vector<size_t> kinds;
  while (std::optional<UpdateMessage> m = receiver.recv()) kinds.push_back(m->kind.index());
  // At least two messages means one Progress before the last; it also keeps `end() - 1` below
  // valid.
  ASSERT_GE(kinds.size(), 2u);
  // The numbers are positions in the message variant, 2 for Progress and 3 for Installed, so
  // reordering its alternatives means changing them here.
  EXPECT_EQ(kinds.back(), 3u) << "Installed";
  EXPECT_TRUE(std::all_of(kinds.begin(), kinds.end() - 1, [](size_t k) { return k == 2; })) << "Progress";
  EXPECT_EQ(s.program(), "new");
}

}  // namespace
}  // namespace orvessa
