// The self-test: settings load, the installed data pack is the one the
// program would choose and of the built-in version, and its three catalogues
// load and are not empty. Its failure texts are never shown: the outcome is
// only the exit status and the report.
#include "app/self_test.h"

#include <string_view>
#include <vector>

#include "base/json.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/pack_loader.h"
#include "data/star_catalogue.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "settings/settings_store.h"

namespace orvessa::app {
namespace {

// Path components, with '/' and '\' both separators, repeated separators and
// inner "." parts dropped, and a leading separator kept as a root component.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) parts.push_back("/");
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/' && path[i] != '\\') continue;
    const std::string_view part = path.substr(start, i - start);
    if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
    start = i + 1;
  }
  return parts;
}

bool same_path(const platform::Path& a, const platform::Path& b) {
  return path_components(a.native()) == path_components(b.native());
}

// The outcome: whether an installed pack was found and checked.
Result<bool> check_installation(bool require_data) {
  (void)load_settings();  // never fails; this only exercises the code

  std::optional<DataPack> pack = select_data_pack();
  if (!pack) {
    if (require_data) return fail("Installer omitted its bundled universe data");
    return false;
  }
  Result<platform::Path> exe = platform::executable_path();
  if (!exe.ok()) return std::move(exe).take_error();
  if (!exe->has_parent_path()) return fail("No installed executable directory");
  const platform::Path installed = platform::join_path(exe->parent_path(), "data");
  if (!same_path(pack->folder, installed) || pack->version != builtin_data_version()) {
    return fail("Smoke check did not select the installed data pack");
  }

  Result<StarCatalogue> stars = load_star_catalogue(pack->folder);
  if (!stars.ok()) return std::move(stars).take_error();
  Result<ExoplanetCatalogue> exoplanets = load_exoplanets(pack->folder, stars->star_count());
  if (!exoplanets.ok()) return std::move(exoplanets).take_error();
  Result<DsoCatalogue> dso = load_dso_catalogue(pack->folder);
  if (!dso.ok()) return std::move(dso).take_error();
  if (stars->star_count() == 0 || exoplanets->size() == 0 || dso->size() == 0) {
    return fail("Installed catalogues are empty");
  }
  return true;
}

}  // namespace

int run_self_test(const std::optional<std::string>& report, bool require_data) {
  const Result<bool> outcome = check_installation(require_data);
  if (!outcome.ok() || !report) return 1;
  // The keys of a JSON object are written in sorted order, compactly.
  const Json doc = {{"bundled_data", *outcome}, {"passed", true}, {"settings", "passed"}, {"version", ORV_VERSION}};
  return platform::write_file(*report, doc.dump()) ? 1 : 0;
}

}  // namespace orvessa::app
