#pragma once
// The state of the science workbench (F6) and of the atmosphere and
// spectroscopy workspace (F4) that the simulation holds between frames. The
// simulation only builds them and keeps them; the science panels fill in the
// rest.
//
// The workbench record lives for the whole run and is never reset when the
// window closes: inputs, results, filters and the export path survive
// closing and reopening.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "science/calculator.h"
#include "science/atmosphere_workspace.h"
#include "sim/science_snapshot.h"
#include "sim/ui_records.h"

namespace orvessa {

enum class WorkbenchTab : uint32_t {
  Object = 0,
  Calculators = 1,
  Cosmology = 2,
  Catalogue = 3,
  Reference = 4,
  Export = 5,  // and any larger value
};
inline constexpr std::array<std::string_view, 6> WORKBENCH_TAB_CAPTIONS = {
    "Object", "Calculators", "Cosmology", "Catalogue", "Reference", "Export"};

// The text field that takes typed and pasted text.
enum class WorkbenchFieldKind : uint8_t { CalculatorInput = 0, Lookup = 1, ReferenceFilter = 2, ExportPath = 3 };
struct WorkbenchField {
  WorkbenchFieldKind kind = WorkbenchFieldKind::Lookup;
  size_t input = 0;  // CalculatorInput only: into the selected calculator's inputs
  bool operator==(const WorkbenchField&) const = default;
};

inline WorkbenchField calculator_input_field(size_t input) { return {WorkbenchFieldKind::CalculatorInput, input}; }

// Byte lengths of the UTF-8 texts.
inline constexpr size_t CALCULATOR_INPUT_LIMIT = 64;
inline constexpr size_t LOOKUP_TEXT_LIMIT = 128;
inline constexpr size_t REFERENCE_FILTER_LIMIT = 128;
inline constexpr size_t EXPORT_PATH_LIMIT = 4096;

// What the Export tab exports; any other stored value counts as the first.
enum class ExportKind : uint32_t { CalculatorResult = 0, ObjectSnapshot = 1, ReferenceRecords = 2 };
inline constexpr std::array<std::string_view, 3> EXPORT_KIND_LABELS = {
    "Current calculator result", "Selected object snapshot", "Filtered reference records"};

// The one answer of an export job; its text becomes the status line.
struct ExportReply {
  bool failed = false;
  std::string text;
};

// One job for the long-lived clipboard worker.
struct ClipboardJob {
  std::string csv;
  Sender<ExportReply> reply;
};

// What the window asks for during a pass; carried out at the end of the pass,
// after the Esc menu, in the order asked.
struct WorkbenchRequest {
  enum Kind : uint8_t { Close = 0, RefreshSnapshot = 1, FlyTo = 2, RunLookup = 3 };
  Kind kind = Close;
  Target target{};    // FlyTo
  std::string query;  // RunLookup
};

struct ScienceWorkbench {
  // Present exactly while an export job is outstanding.
  std::optional<Receiver<ExportReply>> export_results;
  // Absent until the first copy, and again once the worker was found gone.
  std::optional<Sender<ClipboardJob>> clipboard_jobs;
  std::optional<WorkbenchField> active_field;
  ScienceSnapshot snapshot;
  std::string data_pack_version;  // "Not installed" without a pack
  std::string data_summary;       // "{}; reference catalogue active: {}"
  uint64_t star_count = 0;
  uint64_t exoplanet_system_count = 0;
  uint64_t exoplanet_count = 0;  // planets summed over the systems
  uint64_t deep_sky_count = 0;
  uint64_t system_body_count = 0;  // of the instantiated system
  std::string lookup_text;
  std::vector<SearchResult> lookup_results;
  std::string reference_filter;
  std::string export_path;
  std::string status;
  std::optional<std::string> pending_lookup;  // a query for the next interface pass
  // Every calculator shown or run so far, by its id: each keeps its inputs,
  // result and view while the user switches between tools.
  std::map<std::string, CalculatorState, std::less<>> calculators;
  WorkbenchTab tab = WorkbenchTab::Object;
  size_t calculator_index = 0;     // into ASTRO_TOOLS then OBSERVING_TOOLS
  size_t cosmology_index = 0;      // into COSMOLOGY_TOOLS
  size_t calculator_category = 0;  // 0: all categories
  size_t catalogue_scroll = 0;
  size_t reference_category = 0;  // 0: all categories
  size_t reference_scroll = 0;
  size_t reference_selected = 0;
  size_t object_rows_scroll = 0;
  size_t object_notes_scroll = 0;
  ExportKind export_kind = ExportKind::CalculatorResult;
  bool cosmology_list = false;  // the selected calculator is on the Cosmology tab
  bool replace_on_edit = false;  // a field was clicked: the next edit empties it first
  bool status_is_error = false;
  // Queued by the window and emptied when the same pass carries them out.
  std::vector<WorkbenchRequest> requests;
};

}  // namespace orvessa
