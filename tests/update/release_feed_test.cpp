// The release feed: version numbers, the newer-than rule, what a feed text
// announces (this platform's entry only, https only), the channel text, and
// the check against a local server.
#include "update/release_feed.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "support/https_server.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;
using Numbers = std::vector<uint64_t>;

TEST(ReleaseFeed, VersionNumbers) {
  struct Case {
    const char* text;
    Numbers numbers;
  };
  // Reading stops at the first piece that is not wholly a number fitting 64 bits and keeps the
  // ones before it: "1.2a.3" gives only 1, not 1 and 2. A plus separates pieces as a dot does, so
  // "1.2.3+4" has four numbers, while "1.+2" has an empty piece after the 1 and ends there.
  const Case cases[] = {
      {"1.2.3", {1, 2, 3}},
      {"V2.0.1-beta.2", {2, 0, 1}},
      {"1.2.3+4", {1, 2, 3, 4}},
      {"1..2", {1}},
      {".5", {}},
      {"beta", {}},
      {"", {}},
      {"1.2a.3", {1}},
      {"vV1.2", {1, 2}},
      {"\xc2\xa0 0.8.0\t", {0, 8, 0}},  // no-break space and tab are trimmed
      {"18446744073709551615", {18446744073709551615ull}},
      {"18446744073709551616", {}},  // does not fit 64 bits
      {"1.+2", {1}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_version(c.text), c.numbers) << c.text;
}

TEST(ReleaseFeed, NewerThanTheRunningVersion) {
  const Numbers running = parse_version("0.8.0");
  for (const char* same : {"0.8.0", "V0.8.0", "0.8", "0.8.0.0", "0.8.0-rc1", "0.7.99", ""})
    EXPECT_FALSE(is_newer_version(parse_version(same), running)) << same;
  // Pieces compare as numbers, not as text: "0.10" is newer because 10 > 8, although "1" sorts
  // before "8".
  for (const char* newer : {"0.8.1", "V0.9", "1", "0.8.0.1", "0.10"})
    EXPECT_TRUE(is_newer_version(parse_version(newer), running)) << newer;
}

// The arguments are pasted in as raw JSON, so a version text must bring its own quotes and `extra`
// must begin with a comma. The doubled braces are fmt's escape for the literal outer ones.
std::string feed_with(const std::string& version_json, const std::string& files_json, const std::string& extra = "") {
  return fmt::format(R"({{"version": {}, "files": {}{}}})", version_json, files_json, extra);
}

const std::string DIGEST = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
// Built from DIGEST, so it must stay below it: globals in one file are initialised in the order
// they are defined.
const std::string LINUX = R"({"linux-x86_64": {"url": "https://example.org/orvessa-0.9.0", "sha256": ")" + DIGEST + R"("}})";

// Flattens a message into one text so the tables can compare plain strings. A kind that a check is
// not expected to send gives "?", which matches no case.
std::string outcome(const UpdateMessage& m) {
  if (std::holds_alternative<UpdateMessage::UpToDate>(m.kind)) return "up to date";
  if (const auto* a = std::get_if<UpdateMessage::Available>(&m.kind)) return "available " + a->info.version;
  if (const auto* f = std::get_if<UpdateMessage::Failed>(&m.kind)) return f->text;
  return "?";
}

TEST(ReleaseFeed, WhatAFeedAnnounces) {
  struct Case {
    std::string feed, expected;
  };
  const Case cases[] = {
      // Nothing newer: the rest of the feed is not looked at.
      {feed_with(R"("0.8.0")", "null"), "up to date"},
      {feed_with(R"("V0.8.0")", "7"), "up to date"},
      {feed_with(R"("0.8")", "{}"), "up to date"},
      {feed_with(R"("0.8.0-rc1")", "[]"), "up to date"},
      {"[]", "up to date"},
      {"{}", "up to date"},
      {feed_with("9", LINUX), "up to date"},  // a version that is not text is empty
      {feed_with(R"("0.8.1")", LINUX), "available 0.8.1"},
      {feed_with(R"("V0.9")", LINUX), "available 0.9"},
      {feed_with(R"("1")", LINUX), "available 1"},
      {feed_with(R"("vV1.0.0-beta")", LINUX), "available 1.0.0-beta"},
      // This platform's entry or nothing.
      {R"({"version": "1.0"})", "Version 1.0 has no linux-x86_64 build"},
      {feed_with(R"("1.0")", R"({"windows": {"url": "https://example.org/o.exe", "sha256": ")" + DIGEST + R"("}})"),
       "Version 1.0 has no linux-x86_64 build"},
      {feed_with(R"("1.0")", R"({"linux-x86_64": "https://example.org/o"})"), "Version 1.0 has no linux-x86_64 build"},
      {feed_with(R"("1.0")", R"({"linux-x86_64": {"url": 5}})"), "Version 1.0 has no linux-x86_64 build"},
      {feed_with(R"("1.0")", R"([{"linux-x86_64": {"url": "https://example.org/o"}}])"),
       "Version 1.0 has no linux-x86_64 build"},
      {feed_with(R"("1.0")", R"({"linux-x86_64": {"url": "http://example.org/o"}})"), "Refusing a non-HTTPS download URL"},
      {feed_with(R"("1.0")", R"({"linux-x86_64": {"url": "HTTPS://example.org/o"}})"), "Refusing a non-HTTPS download URL"},
      {feed_with(R"("1.0")", R"({"linux-x86_64": {"url": "https:/"}})"), "Refusing a non-HTTPS download URL"},
      // Not JSON: the reader's text with the place.
      {"{\"version\": ", "syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal at line 1 column 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_release_feed(c.feed)), c.expected) << c.feed;
}

TEST(ReleaseFeed, TheReleaseKeepsTheFeedsValues) {
  const std::string notes(2500, 'x');
  std::string accented;
  // Makes a byte count and a character count differ, to show which of the two the limit on notes
  // uses.
  for (int i = 0; i < 2500; ++i) accented += "\xc3\xa9";  // é: two bytes, one character
  struct Case {
    std::string extra;
    uint64_t published;
    size_t notes_bytes;
  };
  // Notes are cut to 2000 characters, not bytes: 2500 x's leave 2000 bytes, while 2500 é's leave
  // 2000 × 2 = 4000, with no character split. A published time that is negative, fractional or
  // text becomes 0, and notes that are not text become empty.
  const Case cases[] = {
      {R"(, "published": 1790000000, "notes": ")" + notes + "\"", 1790000000, 2000},
      {R"(, "published": -5, "notes": ")" + accented + "\"", 0, 4000},
      {R"(, "published": 1.5, "notes": 7)", 0, 0},
      {R"(, "published": "2026")", 0, 0},
  };
  for (const Case& c : cases) {
    std::string files = LINUX;
    const size_t at = files.find(DIGEST);
    std::string upper = DIGEST;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    files.replace(at, DIGEST.size(), upper);
    const UpdateMessage m = read_release_feed(feed_with(R"("v0.9.0")", files, c.extra));
    const auto* a = std::get_if<UpdateMessage::Available>(&m.kind);
    // Must stop the test here, since the lines below dereference the pointer.
    ASSERT_NE(a, nullptr) << c.extra;
    EXPECT_EQ(a->info.version, "0.9.0");
    EXPECT_EQ(a->info.url, "https://example.org/orvessa-0.9.0");
    EXPECT_EQ(a->info.sha256, DIGEST) << "lower-cased";
    EXPECT_EQ(a->info.published, c.published) << c.extra;
    EXPECT_EQ(a->info.notes.size(), c.notes_bytes) << c.extra;
  }
}

TEST(ReleaseFeed, ChannelAndDataBase) {
  EXPECT_EQ(update_channel_of(""), "(not configured)");
  EXPECT_EQ(update_channel_of("https://updates.example.org/orvessa/latest.json"), "updates.example.org/orvessa");
  // The scheme is removed as often as it occurs at the front, but "/latest.json" only once at the
  // end.
  EXPECT_EQ(update_channel_of("https://https://h/latest.json/latest.json"), "h/latest.json");
  // Nothing is left once scheme and file name are gone, which counts as no host at all.
  EXPECT_EQ(update_channel_of("https:///latest.json"), "(not configured)");
  EXPECT_EQ(feed_base_url("https://h/orvessa/latest.json"), "https://h/orvessa");
  // Here the file name is stripped repeatedly, unlike in the channel text. An address ending in
  // another name, as in the next line, stays whole.
  EXPECT_EQ(feed_base_url("https://h/orvessa/latest.json/latest.json"), "https://h/orvessa");
  EXPECT_EQ(feed_base_url("https://h/orvessa/feed.json"), "https://h/orvessa/feed.json");
}

// Runs one check to its end and returns its answer. The sender is moved into the check, so the
// channel closes when the worker is done with it.
UpdateMessage check_now() {
  auto [sender, receiver] = make_channel<UpdateMessage>();
  check_for_update(std::move(sender));
  std::optional<UpdateMessage> m = receiver.recv();
  // Closed, as opposed to Empty, means that nothing is queued and no sender remains to add more.
  EXPECT_EQ(receiver.try_recv().status, Poll::Closed) << "exactly one message";
  // A channel that closed without a message becomes a readable failure, so the caller's comparison
  // reports it instead of dereferencing an empty optional.
  return m ? *m : UpdateMessage{UpdateMessage::Failed{"(no message)"}};
}

TEST(ReleaseFeed, WithoutAnUpdateHostTheCheckFailsAtOnce) {
  UpdateConfig config;  // no feed address, no roots: nothing could be reached
  // The check and update_channel() take no config argument; they see this one for as long as the
  // object lives.
  test::ScopedUpdateConfig scoped(config);
  EXPECT_EQ(outcome(check_now()), "Update check failed: no update host is configured");
  EXPECT_EQ(update_channel(), "(not configured)");
}

TEST(ReleaseFeed, CheckingTheServedFeed) {
  test::TempDir dir;
  const fs::path www = dir / "www";
  // The folder must exist before the server is started on it and before the loop writes the feed
  // into it.
  fs::create_directories(www / "orvessa");
  test::TestCa ca(dir / "ca", "Orvessa Test Root");
  test::HttpsServer server(ca.issue({"localhost"}), www, dir / "server");
  UpdateConfig config = test::test_update_config(ca);
  config.resolve = {server.pin()};
  test::ScopedUpdateConfig scoped_base(config);

  struct Case {
    std::string feed_path;  // where the feed address points
    std::optional<std::string> body;  // written to orvessa/latest.json
    std::string expected;
  };
  const std::string latest = server.url("/orvessa/latest.json");
  // A missing feed file is a 404, which is reported as no release yet, while another status such
  // as 503 is a failure. The byte 0xff cannot occur in UTF-8, so that body is turned down before
  // it is read as JSON.
  const Case cases[] = {
      {"/orvessa/latest.json", std::nullopt, "No release has been published yet."},
      {"/status/503", std::nullopt, "Update check failed: " + server.url("/status/503") + ": status code 503"},
      {"/orvessa/latest.json", feed_with(R"("0.9.0")", LINUX), "available 0.9.0"},
      {"/orvessa/latest.json", "\xff{}", "The response from " + latest + " is not UTF-8 text."},
      {"/orvessa/latest.json", feed_with(R"("0.9.0")", R"({"windows": {"url": "https://example.org/o.exe"}})"),
       "Version 0.9.0 has no linux-x86_64 build"},
  };
  for (const Case& c : cases) {
    // Removes the body of the case before; a case without a body depends on the file being absent.
    fs::remove(www / "orvessa" / "latest.json");
    if (c.body) test::write_text(www / "orvessa" / "latest.json", *c.body);
    // Each round changes a copy, so the address of one case does not carry over to the next.
    UpdateConfig with_feed = config;
    with_feed.feed_url = server.url(c.feed_path);
    test::ScopedUpdateConfig scoped(with_feed);
    EXPECT_EQ(outcome(check_now()), c.expected) << c.feed_path;
  }
  // A closed port: the transport's own text inside ours.
  UpdateConfig closed = config;
  closed.feed_url = "https://localhost:9/orvessa/latest.json";
  // The entry reads host:port:address and has to name the same host and port as the URL above to
  // apply to it.
  closed.resolve = {"localhost:9:127.0.0.1"};
  test::ScopedUpdateConfig scoped(closed);
  // The text after << is evaluated only on failure, so the outcome printed then comes from a
  // second check.
  EXPECT_TRUE(outcome(check_now()).starts_with("Update check failed: ")) << outcome(check_now());
}

}  // namespace
}  // namespace orvessa
