#include "data/catalogue_state.h"

#include <fmt/format.h>

#include "base/text.h"
#include "data/data_pack.h"

namespace orvessa {

namespace {
// Kept as the one-line resource it is shipped as; every use trims it.
constexpr std::string_view BUILTIN_DATA_VERSION_RESOURCE = "2026.10.1\r\n";
}  // namespace

std::string_view builtin_data_version() { return trim(BUILTIN_DATA_VERSION_RESOURCE); }

std::string pack_problems_sentence(const PackReport& report) {
  // The reasons last: they may be long (a JSON reader's message), and the
  // menu shows the first lines of the text only.
  std::string outcomes, reasons;
  for (const PackProblem& p : report.problems) {
    const std::string_view gap = outcomes.empty() ? "" : "; ";
    outcomes += fmt::format("{}{} is damaged - {}", gap, p.file, p.outcome);
    reasons += report.problems.size() == 1 ? p.reason : fmt::format("{}{}: {}", gap, p.file, p.reason);
  }
  return outcomes.empty() ? std::string() : fmt::format("{} ({}).", outcomes, reasons);
}

std::string pack_problems_notice(const PackReport& report) {
  std::string text = "The data pack is damaged - ";
  for (size_t i = 0; i < report.problems.size(); ++i) {
    const PackProblem& p = report.problems[i];
    text += fmt::format("{}{}: {}", i == 0 ? "" : "; ", p.file, p.outcome);
  }
  return text + " (Esc menu: details)";
}

void publish_pack_report(std::shared_ptr<const PackReport> report) {
  const bool tell = report && !report->problems.empty();
  PACK_REPORT.store(std::move(report));
  if (tell) PACK_NOTICE_GENERATION.fetch_add(1);
}

std::string pack_notice() {
  const std::shared_ptr<const DataPack> pack = current_data_pack();
  // A report of a pack that is no longer the one shown says nothing of it.
  if (const std::shared_ptr<const PackReport> report = pack_report();
      report && !report->problems.empty() && (!pack || report->folder == pack->folder))
    return pack_problems_notice(*report);
  if (const std::shared_ptr<const UnreadableManifests> manifests = unreadable_manifests();
      manifests && !manifests->empty()) {
    return pack ? "The manifest.json of another data pack cannot be read - that pack is not used (Esc menu: details)"
                : "The data pack's manifest.json cannot be read - only the built-in stars are shown (Esc menu: "
                  "details)";
  }
  return {};
}

std::string unreadable_manifests_text(const UnreadableManifests& manifests) {
  std::string text;
  for (const UnreadableManifest& m : manifests)
    text += fmt::format("{}manifest.json in {} cannot be read ({})", text.empty() ? "" : "; ", m.folder.string(),
                        m.reason);
  return text;
}

bool builtin_pack_complete() {
  const std::shared_ptr<const DataPack> pack = current_data_pack();
  return pack && pack->complete && trim(pack->version) == builtin_data_version();
}

}  // namespace orvessa
