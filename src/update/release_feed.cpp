/*
 * Turns the release feed into a single UpdateMessage. The worker's entry point takes the address
 * from the configuration, fetches the text over HTTP and hands it to the reader, which compares
 * versions before it looks at any download details. Failures on the way become a Failed message
 * with a text to show. The remaining functions are pure text helpers that cut addresses and
 * versions into comparable or displayable pieces.
 */
#include "update/release_feed.h"

#include <fmt/format.h>

#include "base/json.h"
#include "base/text.h"

namespace orvessa {

namespace {

constexpr std::string_view FEED_FILE = "/latest.json";
constexpr std::string_view HTTPS = "https://";
constexpr size_t MAX_NOTES_CHARS = 2000;

}  // namespace

std::string release_feed_url() { return update_config()->feed_url; }

std::string update_channel_of(std::string_view feed_url) {
  while (feed_url.starts_with(HTTPS)) feed_url.remove_prefix(HTTPS.size());
  // Cuts at the last match wherever it stands, so anything after it goes too:
  // "host/orvessa/latest.json?x=1" gives "host/orvessa".
  if (const size_t at = feed_url.rfind(FEED_FILE); at != std::string_view::npos) feed_url = feed_url.substr(0, at);
  return feed_url.empty() ? "(not configured)" : std::string(feed_url);
}

std::string update_channel() { return update_channel_of(release_feed_url()); }

// Unlike the channel text, this keeps the scheme and strips the file name only at the very end of
// the address.
std::string feed_base_url(std::string_view feed_url) {
  while (feed_url.ends_with(FEED_FILE)) feed_url.remove_suffix(FEED_FILE.size());
  return std::string(feed_url);
}

std::string_view strip_version_prefix(std::string_view version) {
  while (!version.empty() && (version.front() == 'v' || version.front() == 'V')) version.remove_prefix(1);
  return version;
}

std::vector<uint64_t> parse_version(std::string_view text) {
  std::string_view rest = strip_version_prefix(trim(text));
  std::vector<uint64_t> numbers;
  for (;;) {
    const size_t end = rest.find_first_of(".+-");
    const std::optional<uint64_t> n = decimal_u64(rest.substr(0, end));
    // The numbers read so far still count, so a text that starts with a word gives an empty list.
    if (!n) break;
    numbers.push_back(*n);
    if (end == std::string_view::npos) break;
    // A hyphen separates like a dot: "1.2.0-3" gives 1, 2, 0, 3 and so ranks above "1.2.0".
    rest.remove_prefix(end + 1);
  }
  return numbers;
}

// The first differing position decides, compared as numbers: 1.10 is newer than 1.9, while 1.2 and
// 1.2.0 are equal and give false.
bool is_newer_version(const std::vector<uint64_t>& feed, const std::vector<uint64_t>& running) {
  for (size_t i = 0; i < std::max(feed.size(), running.size()); ++i) {
    const uint64_t a = i < feed.size() ? feed[i] : 0;
    const uint64_t b = i < running.size() ? running[i] : 0;
    if (a != b) return a > b;
  }
  return false;
}

UpdateMessage read_release_feed(std::string_view text) {
  Result<Json> parsed = parse_json(text);
  if (!parsed.ok()) return {UpdateMessage::Failed{parsed.error()}};
  const Json& feed = *parsed;
  const std::string* version_text = json_string(json_member(feed, "version"));
  UpdateInfo info;
  // A missing version becomes an empty text, which compares as all zeros and therefore ends as
  // UpToDate, not as Failed.
  info.version = std::string(strip_version_prefix(version_text ? *version_text : std::string()));
  // An old or equal release is not looked at further, whatever else the feed holds.
  if (!is_newer_version(parse_version(info.version), parse_version(ORV_VERSION))) return {UpdateMessage::UpToDate{}};

  const Json* files = json_member(feed, "files");
  // Each level is checked to be an object before its member is read; a gap at any level leaves url
  // null and ends in the same message.
  const Json* build = files && files->is_object() ? json_member(*files, UPDATE_PLATFORM_KEY) : nullptr;
  const std::string* url = build && build->is_object() ? json_string(json_member(*build, "url")) : nullptr;
  if (url == nullptr)
    return {UpdateMessage::Failed{fmt::format("Version {} has no {} build", info.version, UPDATE_PLATFORM_KEY)}};
  if (!url->starts_with(HTTPS)) return {UpdateMessage::Failed{"Refusing a non-HTTPS download URL"}};
  info.url = *url;
  // A url was found, so build is not null here. Without a hash in the feed, sha256 stays empty and
  // the release is still offered.
  if (const std::string* sha = json_string(json_member(*build, "sha256"))) info.sha256 = ascii_lowercase(*sha);
  if (const std::string* notes = json_string(json_member(feed, "notes")))
    info.notes = first_chars(*notes, MAX_NOTES_CHARS);
  info.published = json_unsigned(json_member(feed, "published")).value_or(0);
  return {UpdateMessage::Available{std::move(info)}};
}

UpdateMessage fetch_release_feed(HttpAgent& agent, const std::string& url) {
  HttpReply reply = agent.get(url);
  // Failures must return here, because the std::get below throws if the reply holds one.
  if (const auto* failure = std::get_if<HttpFailure>(&reply)) {
    if (failure->status == 404) return {UpdateMessage::Failed{"No release has been published yet."}};
    return {UpdateMessage::Failed{fmt::format("Update check failed: {}", failure->text)}};
  }
  Result<std::string> text = std::get<HttpResponse>(reply).read_text();
  if (!text.ok()) return {UpdateMessage::Failed{text.error()}};
  return read_release_feed(*text);
}

void check_for_update(Sender<UpdateMessage> sender) {
  const std::string url = release_feed_url();
  UpdateMessage message;
  if (url.empty()) {
    // No agent is built: nothing touches the network.
    message = {UpdateMessage::Failed{fmt::format("Update check failed: {}", NO_UPDATE_HOST)}};
  } else {
    HttpAgent agent = http_agent();
    message = fetch_release_feed(agent, url);
  }
  (void)sender.send(std::move(message));  // the receiver may be gone; nobody is left to tell
}

}  // namespace orvessa
