#include "data/pack_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "base/json.h"
#include "base/log.h"
#include "base/sha256.h"
#include "base/text.h"
#include "data/data_pack.h"
#include "data/file_digest.h"
#include "platform/files.h"
#include "platform/folder.h"

namespace orvessa {
namespace {

// The files that the catalogue loader opens by name, through a link there as
// any reader of a path does. Every other file is reached one folder at a
// time without following a link, so the check reads nothing outside the pack
// that the program itself would not.
constexpr std::string_view LOADER_FILES[] = {"stars.bin", "names.bin", "exoplanets.json", "dso.json"};

struct Entry {
  std::string path;              // safe, '/'-separated, as written
  std::optional<uint64_t> size;  // bytes, when the manifest gives a valid one
  std::string sha256;            // 64 lower-case hex digits
};

// The entries a digest can be checked for; the others are not the check's.
std::vector<Entry> checkable_entries(const Json& root) {
  std::vector<Entry> out;
  const Json* files = json_member(root, "files");
  if (files == nullptr || !files->is_array()) return out;
  for (const Json& f : *files) {
    const std::string* path = json_string(json_member(f, "path"));
    const std::string* sha = json_string(json_member(f, "sha256"));
    if (path == nullptr || !is_safe_pack_path(*path) || sha == nullptr || !is_sha256_hex(*sha)) continue;
    out.push_back({*path, json_unsigned(json_member(f, "size")), ascii_lowercase(*sha)});
  }
  return out;
}

// The entry's file opened for reading; closed when it is missing, is not a
// regular file or is reached only through a link.
platform::File open_entry(const platform::Path& folder, const platform::Folder& pack, const std::string& path) {
  if (std::find(std::begin(LOADER_FILES), std::end(LOADER_FILES), path) != std::end(LOADER_FILES))
    return platform::open_regular_file(platform::join_path(folder, path)).file;
  if (pack.fd() < 0) return {};
  const size_t slash = path.rfind('/');
  const platform::FolderResult dir = pack.walk(slash == std::string::npos ? "" : path.substr(0, slash), false);
  if (dir.error) return {};
  return dir.folder.open_file(path.substr(slash + 1)).file;
}

}  // namespace

std::string used_as_read(std::string_view file) {
  if (file == "stars.bin") return "its stars are shown as read";
  if (file == "names.bin") return "its names are shown as read";
  if (file == "exoplanets.json") return "its exoplanet systems are shown as read";
  if (file == "dso.json") return "its deep-sky objects are shown as read";
  return "it is used as read";
}

PackCheck check_pack_files(const platform::Path& folder, size_t piece, const std::function<bool()>& go_on) {
  PackCheck check;
  const ManifestRead manifest = read_pack_manifest(folder);
  if (manifest.missing || !manifest.problem.empty()) return check;
  Result<Json> root = parse_json(manifest.text);
  if (!root.ok()) return check;
  // The pack folder itself may be a link (a pack kept elsewhere), as the
  // loader allows; below it, links are not followed.
  const platform::FolderResult pack = platform::Folder::open(folder, true);

  for (const Entry& e : checkable_entries(*root)) {
    auto named = [&](const PackProblem& p) { return p.file == e.path; };
    if (std::any_of(check.problems.begin(), check.problems.end(), named)) continue;  // listed twice
    const platform::File file = open_entry(folder, pack.folder, e.path);
    struct stat st {};
    if (!file.is_open() || ::fstat(file.fd(), &st) != 0) continue;
    ++check.files;
    const uint64_t length = static_cast<uint64_t>(st.st_size);
    if (e.size && length != *e.size) {
      // Its digest cannot match: no need to read it.
      check.problems.push_back({e.path, length < *e.size ? "shorter than listed" : "longer than listed",
                                used_as_read(e.path)});
      continue;
    }
    const Result<std::string> digest = sha256_of_open_file(file.fd(), piece, go_on);
    if (!digest.ok()) {
      if (digest.error().empty()) {
        check.finished = false;
        return check;
      }
      log::warn("orvessa::data", "the data pack's check could not read {}: {}", e.path, digest.error());
      continue;
    }
    check.bytes += length;
    if (*digest != e.sha256) check.problems.push_back({e.path, "checksum mismatch", used_as_read(e.path)});
  }
  return check;
}

PackReport with_check_problems(const PackReport& loaded, const std::vector<PackProblem>& found) {
  PackReport report = loaded;
  for (const PackProblem& p : found) {
    auto named = [&](const PackProblem& q) { return q.file == p.file; };
    if (std::none_of(loaded.problems.begin(), loaded.problems.end(), named)) report.problems.push_back(p);
  }
  return report;
}

}  // namespace orvessa
