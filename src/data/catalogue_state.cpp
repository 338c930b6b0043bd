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

bool builtin_pack_complete() {
  const std::shared_ptr<const DataPack> pack = current_data_pack();
  return pack && pack->complete && trim(pack->version) == builtin_data_version();
}

}  // namespace orvessa
