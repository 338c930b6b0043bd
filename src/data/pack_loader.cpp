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
#include "data/pack_check.h"
#include "data/star_catalogue.h"
#include "platform/give_way.h"
#include "platform/process.h"
#include "platform/thread_priority.h"

namespace orvessa {
namespace {

constexpr const char* LOG = "orvessa::data";

// The one loader thread: whether it runs, and the folder it is to load next;
// and how many packs were chosen, so that the check of a pack stops once
// another is chosen. Guarded by `mutex`; touched by whichever thread calls
// init_data_pack, by the "data-loader" thread and by the "pack-check"
// threads. Never destroyed (detached loaders outlive main).
struct LoaderState {
  std::mutex mutex;
  bool running = false;
  std::optional<platform::Path> next;
  uint64_t chosen = 0;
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

bool still_chosen(uint64_t chosen) {
  LoaderState& state = loader_state();
  std::lock_guard lock(state.mutex);
  return state.chosen == chosen;
}

// The body of the "pack-check" thread: the pack's files against its
// manifest's digests, then the files that differ added to the loader's
// report. Below the frames, and stepping aside while they are slow: nothing
// waits for it.
void check_thread(const platform::Path& folder, const PackReport& loaded, uint64_t chosen) {
  platform::enter_background_priority();
  const auto start = std::chrono::steady_clock::now();
  const PackCheck check = check_pack_files(folder, PACK_CHECK_PIECE, [chosen] {
    platform::frames_give_way().wait_turn();
    return still_chosen(chosen);
  });
  // A manifest without digests has nothing to check, and says nothing.
  if (!check.finished || check.files == 0) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  log::info(LOG, "data pack checked against its manifest in {:.1f}s: {} files, {:.0f} MB, {} not as listed", seconds,
            check.files, static_cast<double>(check.bytes) / 1e6, check.problems.size());
  PackReport report = with_check_problems(loaded, check.problems);
  if (report.problems.size() == loaded.problems.size()) return;  // the loader has said it all
  for (size_t i = loaded.problems.size(); i < report.problems.size(); ++i) {
    const PackProblem& p = report.problems[i];
    log::warn(LOG, "{} does not match the data pack's manifest ({}) - {}", p.file, p.reason, p.outcome);
  }
  LoaderState& state = loader_state();
  std::lock_guard lock(state.mutex);
  // A pack chosen meanwhile has a report of its own coming.
  if (state.chosen == chosen) publish_pack_report(std::make_shared<const PackReport>(std::move(report)));
}

void start_pack_check(platform::Path folder, std::shared_ptr<const PackReport> loaded, uint64_t chosen) {
  const Status started = platform::try_spawn_named_thread(
      "pack-check", [folder = std::move(folder), loaded = std::move(loaded), chosen] {
        check_thread(folder, *loaded, chosen);
      });
  if (!started.ok())
    log::warn(LOG, "could not start the data pack's check: {} - its files are not checked", started.error());
}

void loader_thread(platform::Path folder) {
  LoaderState& state = loader_state();
  for (;;) {
    std::shared_ptr<const PackReport> report = load_data_pack(folder);
    uint64_t chosen = 0;
    {
      std::lock_guard lock(state.mutex);
      if (state.next) {
        folder = std::move(*state.next);
        state.next.reset();
        continue;
      }
      state.running = false;
      chosen = state.chosen;
    }
    // Only the last pack chosen is checked: its catalogues are the ones shown.
    start_pack_check(std::move(folder), std::move(report), chosen);
    return;
  }
}

}  // namespace

int data_pack_order(const DataPack& pack) {
  return (pack.version == builtin_data_version() ? 2 : 0) + (pack.complete ? 1 : 0);
}

PackChoice choose_data_pack() {
  PackChoice choice;
  std::vector<DataPack> packs;
  for (const platform::Path& folder : data_pack_candidates()) {
    PackProbe probe = probe_pack_folder(folder);
    if (probe.pack) packs.push_back(std::move(*probe.pack));
    if (!probe.problem.empty()) choice.unreadable.push_back({folder, std::move(probe.problem)});
  }
  if (packs.empty()) return choice;
  std::stable_sort(packs.begin(), packs.end(),
                   [](const DataPack& a, const DataPack& b) { return data_pack_order(a) > data_pack_order(b); });
  choice.pack = std::move(packs.front());
  return choice;
}

std::optional<DataPack> select_data_pack() { return choose_data_pack().pack; }

void init_data_pack() {
  PackChoice choice = choose_data_pack();
  // A pack whose manifest cannot be read is there all the same: the user is
  // told so, not that no pack was found.
  for (const UnreadableManifest& m : choice.unreadable)
    log::warn(LOG, "manifest.json in {} cannot be read ({}) - the pack there is not used", m.folder.string(), m.reason);
  const bool unreadable = !choice.unreadable.empty();
  UNREADABLE_MANIFESTS.store(std::make_shared<const UnreadableManifests>(std::move(choice.unreadable)));
  std::optional<DataPack>& pack = choice.pack;
  if (!pack) {
    if (unreadable) {
      log::warn(LOG, "No real-universe data pack can be used - running with built-in stars only");
      PACK_NOTICE_GENERATION.fetch_add(1);
    } else {
      log::info(LOG, "No real-universe data pack found - running with built-in stars only");
    }
    return;
  }
  log::info(LOG, "Data pack {} at {}", pack->version, pack->folder.string());
  platform::Path folder = pack->folder;
  DATA_PACK.store(std::make_shared<const DataPack>(std::move(*pack)));
  if (unreadable) PACK_NOTICE_GENERATION.fetch_add(1);

  LoaderState& state = loader_state();
  {
    std::lock_guard lock(state.mutex);
    ++state.chosen;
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

std::shared_ptr<const PackReport> load_data_pack(const platform::Path& folder) {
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

  auto published = std::make_shared<const PackReport>(std::move(report));
  publish_pack_report(published);
  CATALOGUE_GENERATION.fetch_add(1, std::memory_order_seq_cst);
  return published;
}

}  // namespace orvessa
