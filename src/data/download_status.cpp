#include "data/download_status.h"

#include <mutex>

#include <fmt/format.h>

#include "data/catalogue_state.h"
#include "data/data_pack.h"
#include "data/dso.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"

namespace orvessa {
namespace {

// DOWNLOAD_STATUS: guarded by `mutex`; written by the main thread and the
// "data-download" thread, read by the main thread. A failure inside the locked
// section (a copy that cannot allocate) breaks the slot for good.
struct StatusSlot {
  std::mutex mutex;
  DownloadStatus value;
  bool broken = false;
};
StatusSlot& DOWNLOAD_STATUS = *new StatusSlot();

}  // namespace

void set_download_status(DownloadStatus status) {
  StatusSlot& slot = DOWNLOAD_STATUS;
  std::lock_guard lock(slot.mutex);
  if (slot.broken) return;  // the given value is dropped
  // The previous value leaves in `status` and is freed after the lock is released.
  std::swap(slot.value, status);
}

DownloadStatus download_status() {
  StatusSlot& slot = DOWNLOAD_STATUS;
  std::lock_guard lock(slot.mutex);
  if (slot.broken) return {};
  try {
    return slot.value;
  } catch (...) {
    // The main thread reads this every frame: a copy that cannot be made
    // breaks the slot, which from then on reads as Idle.
    slot.broken = true;
    return {};
  }
}

std::string group_thousands(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string data_status_line() {
  const DownloadStatus status = download_status();
  if (const auto* d = std::get_if<DownloadStatus::Downloading>(&status.state)) {
    if (d->total == 0) return "Downloading real-universe data...";
    const double percent = 100.0 * static_cast<double>(d->done) / static_cast<double>(d->total);
    const double megabytes = static_cast<double>(d->total) / 1'000'000.0;
    return fmt::format("Downloading real-universe data: {:.0f}% of {:.0f} MB ({})", percent, megabytes, d->file);
  }
  if (const auto* f = std::get_if<DownloadStatus::Failed>(&status.state)) return f->text;

  const auto pack = current_data_pack();
  // A pack that is there but whose manifest cannot be read is not "not installed".
  const auto manifests = unreadable_manifests();
  const bool unreadable = manifests && !manifests->empty();
  if (!pack && unreadable)
    return fmt::format("Real-universe data cannot be used - {} - running with built-in stars only.",
                       unreadable_manifests_text(*manifests));
  if (!pack) return "Real-universe data not installed - running with built-in stars only.";
  const auto stars = star_catalogue();
  const auto exoplanets = exoplanet_catalogue();
  const auto dso = dso_catalogue();
  // What the loader found wrong with this pack, once it has been through it;
  // records it left out are no stars.
  auto report = pack_report();
  if (report && report->folder != pack->folder) report.reset();
  std::string line = fmt::format(
      "Real-universe data {} ({:.0f} MB): {} stars, {} exoplanet systems, {} deep-sky objects, {} planet maps",
      pack->version, static_cast<double>(pack->total_bytes) / 1'000'000.0,
      stars ? group_thousands(stars->star_count() - stars->left_out.size()) : std::string(report ? "0" : "loading"),
      exoplanets ? exoplanets->size() : 0, dso ? dso->size() : 0, pack->textures.size());
  if (report && !report->problems.empty()) line += ". " + pack_problems_sentence(*report);
  if (unreadable) {
    line += fmt::format("{}{}, so the pack there is not used.", line.ends_with('.') ? " " : ". ",
                        unreadable_manifests_text(*manifests));
  }
  return line;
}

}  // namespace orvessa
