#include "data/pack_loader.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/log.h"
#include "data/download_status.h"
#include "data/catalogue_state.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"
#include "platform/process.h"

namespace orvessa {
namespace {

constexpr const char* LOG = "orvessa::data";

// The one loader thread: whether it runs, and the folder it is to load next.
// Guarded by `mutex`; touched by whichever thread calls init_data_pack and by
// the "data-loader" thread. Never destroyed (detached loaders outlive main).
struct LoaderState {
  std::mutex mutex;
  bool running = false;
  std::optional<platform::Path> next;
};
LoaderState& loader_state() {
  static LoaderState* state = new LoaderState();
  return *state;
}

// A loader's message without the file name it begins with, if it does.
std::string reason_of(const std::string& message, std::string_view file) {
  const std::string prefix = fmt::format("{}: ", file);
  return message.starts_with(prefix) ? message.substr(prefix.size()) : message;
}

// Records of `file` left out for numbers that no `whose` could have: said in
// the log and on screen.
void report_left_out(PackReport& report, std::string_view file, std::string_view log_name, size_t left_out,
                     size_t records, std::string_view record_noun, std::string_view whose) {
  if (left_out == 0) return;
  std::string outcome =
      fmt::format("{} of its {} {} are left out", group_thousands(left_out), group_thousands(records), record_noun);
  std::string reason = fmt::format("their numbers are not finite or far outside any {}", whose);
  log::warn(LOG, "{}: {}: {}", log_name, outcome, reason);
  report.problems.push_back({std::string(file), std::move(reason), std::move(outcome)});
}

void loader_thread(platform::Path folder) {
  LoaderState& state = loader_state();
  for (;;) {
    load_data_pack(folder);
    std::lock_guard lock(state.mutex);
    if (!state.next) {
      state.running = false;
      return;
    }
    folder = std::move(*state.next);
    state.next.reset();
  }
}

}  // namespace

int data_pack_order(const DataPack& pack) {
  return (pack.version == builtin_data_version() ? 2 : 0) + (pack.complete ? 1 : 0);
}

std::optional<DataPack> select_data_pack() {
  std::vector<DataPack> packs;
  for (const platform::Path& folder : data_pack_candidates()) {
    if (auto pack = probe_data_pack(folder)) packs.push_back(std::move(*pack));
  }
  if (packs.empty()) return std::nullopt;
  std::stable_sort(packs.begin(), packs.end(),
                   [](const DataPack& a, const DataPack& b) { return data_pack_order(a) > data_pack_order(b); });
  return std::move(packs.front());
}

void init_data_pack() {
  std::optional<DataPack> pack = select_data_pack();
  if (!pack) {
    log::info(LOG, "No real-universe data pack found - running with built-in stars only");
    return;
  }
  log::info(LOG, "Data pack {} at {}", pack->version, pack->folder.string());
  platform::Path folder = pack->folder;
  DATA_PACK.store(std::make_shared<const DataPack>(std::move(*pack)));

  LoaderState& state = loader_state();
  {
    std::lock_guard lock(state.mutex);
    if (state.running) {
      // The running loader picks this folder up when it is done, so the
      // slots end with the catalogues of the pack published last.
      state.next = std::move(folder);
      return;
    }
    state.running = true;
  }
  const Status started = platform::try_spawn_named_thread(
      "data-loader", [folder = std::move(folder)]() mutable { loader_thread(std::move(folder)); });
  if (!started.ok()) {
    // The program goes on with what it has; the pack stays chosen, and the
    // next pack chosen tries again.
    log::warn(LOG, "could not start the data-loader thread: {} - no catalogue is loaded", started.error());
    std::lock_guard lock(state.mutex);
    state.running = false;
    state.next.reset();  // a folder queued meanwhile had no loader either
  }
}

void load_data_pack(const platform::Path& folder) {
  const auto start = std::chrono::steady_clock::now();
  // Each file that fails leaves the others to load, and what the user sees
  // instead is said on screen (PACK_REPORT), not only in the log.
  PackReport report{folder, {}};

  Result<StarCatalogue> stars = load_star_catalogue(folder);
  std::optional<PackProblem> stars_problem;
  if (!stars.ok()) {
    log::warn(LOG, "star catalogue: {}", stars.error());
    stars_problem = PackProblem{"stars.bin", reason_of(stars.error(), "stars.bin"),
                                star_catalogue() ? "the stars of the pack loaded before are shown"
                                                 : "only the built-in stars are shown"};
  } else {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    log::info(LOG, "{} real stars loaded in {:.1f}s", stars->star_count(), seconds);
    report_left_out(report, "stars.bin", "star catalogue", stars->left_out.size(), stars->star_count(), "records",
                    "star's");
    STAR_CATALOGUE.store(std::make_shared<const StarCatalogue>(std::move(stars).value()));
  }

  // Systems must name stars of the catalogue in use, new or kept.
  const std::shared_ptr<const StarCatalogue> in_use = star_catalogue();
  Result<ExoplanetCatalogue> exoplanets =
      in_use ? load_exoplanets(folder, in_use->star_count(), in_use->left_out) : load_exoplanets(folder, 0);
  if (!exoplanets.ok()) {
    log::warn(LOG, "exoplanets: {}", exoplanets.error());
    report.problems.push_back({"exoplanets.json", reason_of(exoplanets.error(), "exoplanets.json"),
                               exoplanet_catalogue() ? "the exoplanet systems of the pack loaded before are shown"
                                                     : "no real exoplanet systems are shown"});
  } else {
    // A whole exoplanets.json whose stars did not load: the systems are its
    // stars', and the file is not to blame.
    if (stars_problem && exoplanets->without_star > 0) {
      const size_t n = exoplanets->without_star;
      stars_problem->outcome += fmt::format(", so the {} exoplanet {} of exoplanets.json cannot be shown",
                                            group_thousands(n), n == 1 ? "system" : "systems");
    }
    EXOPLANET_CATALOGUE.store(std::make_shared<const ExoplanetCatalogue>(std::move(exoplanets).value()));
  }
  if (stars_problem) report.problems.insert(report.problems.begin(), std::move(*stars_problem));

  Result<DsoCatalogue> dso = load_dso_catalogue(folder);
  if (!dso.ok()) {
    log::warn(LOG, "deep-sky objects: {}", dso.error());
    report.problems.push_back({"dso.json", reason_of(dso.error(), "dso.json"),
                               dso_catalogue() ? "the deep-sky objects of the pack loaded before are shown"
                                               : "no deep-sky objects are shown"});
  } else {
    report_left_out(report, "dso.json", "deep-sky objects", dso->left_out, dso->left_out + dso->size(), "objects",
                    "deep-sky object's");
    DSO_CATALOGUE.store(std::make_shared<const DsoCatalogue>(std::move(dso).value()));
  }

  PACK_REPORT.store(std::make_shared<const PackReport>(std::move(report)));
  CATALOGUE_GENERATION.fetch_add(1, std::memory_order_seq_cst);
}

}  // namespace orvessa
