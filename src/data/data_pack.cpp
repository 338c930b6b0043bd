/*
 * Lists the folders that may hold a data pack and judges a folder from its manifest.json. A probe
 * reads the manifest under a size cap, parses it, then looks up the listed files on disk.
 * Completeness rests on presence and size alone; file contents are not opened or hashed here.
 * Paths taken from the manifest pass is_safe_pack_path before they are joined to the folder.
 * Nothing is cached, so a later probe sees the disk as it is then.
 */
#include "data/data_pack.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/json.h"
#include "base/text.h"
#include "data/catalogue_state.h"
#include "platform/files.h"
#include "platform/read_prefix.h"

namespace orvessa {
namespace {

namespace fs = std::filesystem;

float number_as_f32(const Json* value, float fallback) {
  const std::optional<double> v = json_number(value);
  return v ? static_cast<float>(*v) : fallback;
}

// The folder joined with the string under `key` of the entry's "files" object,
// when that path is safe and something exists there.
std::optional<platform::Path> pack_texture_path(const platform::Path& folder, const Json& entry, std::string_view key) {
  const Json* files = json_member(entry, "files");
  const std::string* rel = files ? json_string(json_member(*files, key)) : nullptr;
  if (rel == nullptr || !is_safe_pack_path(*rel)) return std::nullopt;
  platform::Path path = platform::join_path(folder, *rel);
  std::error_code ec;
  // The error_code form turns a failed lookup into an absent map instead of an exception.
  if (!fs::exists(fs::status(path, ec)) || ec) return std::nullopt;
  return path;
}

PackTexture read_texture(const platform::Path& folder, const std::string& key, const Json& entry) {
  PackTexture t;
  t.name = ascii_lowercase(key);
  // A short or partly unusable array keeps the default for what it lacks: [0.5, 0.2] gives 0.5,
  // 0.2, 0.3, and elements past the third are ignored.
  if (const Json* mean = json_member(entry, "mean"); mean && mean->is_array() && !mean->empty()) {
    for (size_t k = 0; k < 3 && k < mean->size(); ++k) t.mean[k] = number_as_f32(&(*mean)[k], 0.3f);
  }
  if (auto w = json_unsigned(json_member(entry, "w"))) t.w = static_cast<uint32_t>(*w);
  t.gain = number_as_f32(json_member(entry, "gain"), 1.0f);
  t.color = pack_texture_path(folder, entry, "color");
  t.aux = pack_texture_path(folder, entry, "aux");
  t.clouds = pack_texture_path(folder, entry, "clouds");
  t.ring = pack_texture_path(folder, entry, "ring");
  if (const std::string* credit = json_string(json_member(entry, "credit"))) t.credit = *credit;
  return t;
}

// Every listed file present with exactly its listed size; stops at the first that is not.
bool all_files_present(const platform::Path& folder, const Json& files) {
  for (const Json& f : files) {
    // An entry without a usable size is expected to be 0 bytes long, so only an empty file
    // satisfies it.
    const uint64_t expected = json_unsigned(json_member(f, "size")).value_or(0);
    const std::string* rel = json_string(json_member(f, "path"));
    if (rel == nullptr || !is_safe_pack_path(*rel)) return false;
    std::error_code ec;
    const uintmax_t size = fs::file_size(platform::join_path(folder, *rel), ec);
    if (ec || size != expected) return false;
  }
  return true;
}

}  // namespace

bool is_safe_pack_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) return false;
  // "C:maps" has no leading slash, yet on Windows it names a place on another drive.
  if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return false;
  }
  // No empty part (no doubled or trailing separator), and no part that
  // climbs out: ".." is refused as a part only, "f..b.bin" is a name.
  for (size_t begin = 0;;) {
    // "maps/a.bin" yields "maps", then "a.bin", and passes at the last part. For "maps/", begin
    // becomes 5, the length of the path; substr still accepts that and gives an empty part, which
    // is refused.
    const size_t end = path.find('/', begin);
    const std::string_view part = path.substr(begin, end == std::string_view::npos ? path.size() - begin : end - begin);
    if (part.empty() || part == "..") return false;
    if (end == std::string_view::npos) return true;
    begin = end + 1;
  }
}

platform::Path data_pack_root() { return platform::data_pack_parent_dir(); }

std::vector<platform::Path> data_pack_candidates() {
  std::vector<platform::Path> out;
  if (const char* dir = platform::env("ORVESSA_DATA")) out.emplace_back(dir);
  Result<platform::Path> exe = platform::executable_path();
  if (exe.ok() && exe->has_parent_path()) {
    const platform::Path dir = exe->parent_path();
    out.push_back(platform::join_path(dir, "data"));
    platform::Path share = dir;
    for (const char* part : {"..", "share", "orvessa", "data"}) share = platform::join_path(share, part);
    out.push_back(share);
  }
  out.push_back(platform::join_path(data_pack_root(), builtin_data_version()));
  return out;
}

ManifestRead read_pack_manifest(const platform::Path& folder) {
  ManifestRead r;
  // One byte more than the cap is requested so that a file of exactly 10,485,760 bytes passes,
  // while 10,485,761 bytes read prove that it is larger.
  platform::ReadPrefixResult read =
      platform::read_regular_file_prefix(platform::join_path(folder, "manifest.json"), MAX_MANIFEST_BYTES + 1);
  // Only these two open errors count as absence; not_a_directory arises when part of the folder's
  // path is a plain file. Others, such as denied access, are reported as a problem because
  // something may be there.
  if (read.step == platform::ReadPrefixStep::Open && (read.error == std::errc::no_such_file_or_directory ||
                                                      read.error == std::errc::not_a_directory)) {
    r.missing = true;
  } else if (read.step == platform::ReadPrefixStep::NotRegular) {
    r.problem = "not a regular file";
  } else if (read.step != platform::ReadPrefixStep::Done) {
    r.problem = read.error.message();
  } else if (read.bytes.size() > MAX_MANIFEST_BYTES) {
    r.problem = "larger than 10 MiB";
  } else if (!is_valid_utf8(read.bytes)) {
    r.problem = "not UTF-8 text";
  } else {
    r.text = std::move(read.bytes);
  }
  return r;
}

namespace {

Result<DataPack> judge_manifest_text(const platform::Path& folder, std::string_view manifest) {
  // Needed although read_pack_manifest has already checked its text: judge_manifest passes in
  // bytes that did not come through it.
  if (!is_valid_utf8(manifest)) return fail("not UTF-8 text");
  Result<Json> parsed = parse_json(manifest);
  if (!parsed.ok()) return std::move(parsed).take_error();
  const Json& root = *parsed;

  DataPack pack;
  pack.folder = folder;
  if (const std::string* version = json_string(json_member(root, "version"))) pack.version = *version;
  const Json* files = json_member(root, "files");
  // Without a "files" array the pack is still returned, with 0 bytes and complete left false. An
  // empty array counts as complete, since no listed file fails the check.
  if (files && files->is_array()) {
    for (const Json& f : *files) pack.total_bytes += json_unsigned(json_member(f, "size")).value_or(0);
    pack.complete = all_files_present(folder, *files);
  }
  // The order follows the keys as written, not the lower-cased names: "Mars" comes before "earth",
  // so a binary search by name would not work. Keys that differ only in case give separate entries
  // with the same name.
  if (const Json* textures = json_member(root, "textures"); textures && textures->is_object()) {
    // The object's keys are kept in ascending byte order.
    for (const auto& [key, entry] : textures->items()) pack.textures.push_back(read_texture(folder, key, entry));
  }
  return pack;
}

}  // namespace

PackProbe probe_pack_folder(const platform::Path& folder) {
  ManifestRead read = read_pack_manifest(folder);
  // A missing manifest leaves the problem empty, which is how callers tell "no pack here" from "a
  // pack that cannot be read".
  if (read.missing || !read.problem.empty()) return {std::nullopt, std::move(read.problem)};
  Result<DataPack> pack = judge_manifest_text(folder, read.text);
  if (!pack.ok()) return {std::nullopt, pack.error()};
  return {std::move(pack).value(), {}};
}

std::optional<DataPack> probe_data_pack(const platform::Path& folder) { return probe_pack_folder(folder).pack; }

std::optional<DataPack> judge_manifest(const platform::Path& folder, std::string_view manifest) {
  Result<DataPack> pack = judge_manifest_text(folder, manifest);
  if (!pack.ok()) return std::nullopt;
  return std::move(pack).value();
}

}  // namespace orvessa
