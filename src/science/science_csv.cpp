// The science CSV documents. Sections: records; the calculator's result; the
// object snapshot; the reference records; the Export tab's choice.
#include "science/science_csv.h"

#include <algorithm>

#include <fmt/format.h>

#include "science/csv_text.h"
#include "science/workbench_edit.h"

namespace orvessa {

namespace {

constexpr std::string_view NO_CURRENT_RESULT =
    "Inputs changed or no result is available. Calculate the selected tool before export.";

// One record as its ten fields; number fields hold their text here.
using Fields = std::array<std::string_view, 10>;

// `part` picks the member to collect, so one function makes both the title list and the address
// list. Both keep the order of `refs`, which lets a reader match the second title with the second
// address. No references give an empty text.
std::string joined(std::span<const SourceRef> refs, std::string_view SourceRef::*part) {
  std::string out;
  for (const SourceRef& r : refs) {
    if (!out.empty()) out += " | ";
    out += r.*part;
  }
  return out;
}

// `record_bytes`: a guess at one record's length, so the text grows once.
std::string start_document(size_t records, size_t record_bytes = 160) {
  std::string out;
  // Only a reservation: a low estimate costs further growth, not correctness.
  out.reserve(SCIENCE_CSV_HEADER.size() + record_bytes * records);
  out += SCIENCE_CSV_HEADER;
  return out;
}

// A record of texts only with the columns these records fill: section, kind,
// name, value and notes.
void write_metadata(std::string& out, std::string_view kind, std::string_view name, std::string_view value,
                    std::string_view notes = "") {
  // The value goes through TEXT_ONLY, so even one that looks like a number or a date is quoted as
  // text. The columns for unit, source, address and coordinates stay empty but are still written,
  // which keeps the record at ten columns.
  write_csv_row(out, {"metadata", kind, name, value, "", "", "", notes, "", ""}, TEXT_ONLY);
}

}  // namespace

// ---- records ----------------------------------------------------------------------

// Printable ASCII without a quote, whose first character neither is blank nor
// starts a formula: the escaping would copy it unchanged. Most fields are
// like this, and the largest documents repeat long ones on every record.
bool needs_no_escaping(std::string_view text) {
  // These first characters need the escaping path even though they are printable. An empty text
  // passes and is written as a pair of quotes.
  if (!text.empty() && (text[0] == ' ' || text[0] == '+' || text[0] == '-' || text[0] == '=' || text[0] == '@'))
    return false;
  // Bytes of multi-byte UTF-8 characters fail this test whether char is signed or not: they are
  // either negative, so below 0x20, or above 0x7E. Such texts take the slower path.
  for (const char c : text)
    if (c < 0x20 || c > 0x7E || c == '"') return false;
  return true;
}

// With VALUE_COLUMN only field 3 is written bare; the other nine are quoted. Bare fields are not
// checked here, so they have to be number texts already: a comma inside one would shift the
// columns after it.
void write_csv_row(std::string& out, const Fields& fields, std::span<const size_t> number_columns) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    if (std::find(number_columns.begin(), number_columns.end(), i) != number_columns.end()) {
      out += fields[i];
    } else if (needs_no_escaping(fields[i])) {
      out += '"';
      out += fields[i];
      out += '"';
    } else {
      append_csv_text_field(out, fields[i]);
    }
  }
  out += "\r\n";
}

// ---- the calculator's result ---------------------------------------------------

Result<std::string> calculator_document(const CalculatorSpec& tool, const CalculatorState& state) {
  // This check comes first because the rest reads the output through a reference.
  if (!state.output) return fail(std::string(NO_CURRENT_RESULT));
  const CalcOutput& o = *state.output;
  // Joined once, since the result and curve records below all hold views of these two strings.
  const std::string titles = joined(tool.references, &SourceRef::title);
  const std::string urls = joined(tool.references, &SourceRef::url);
  size_t points = 0;
  for (const CalcPlot& plot : o.plots) points += plot.points.size();
  // Curve points dominate; each repeats the source titles and addresses.
  const size_t records = 8 + tool.references.size() + tool.inputs.size() + o.rows.size() + o.notes.size() + points;
  // The larger record estimate covers the titles and addresses that the result and curve records
  // repeat. The 8 in the count leaves room for the fixed metadata records, including the one for
  // incomplete input.
  std::string out = start_document(records, 160 + titles.size() + urls.size());

  write_metadata(out, "calculated", "Tool", tool.title, tool.summary);
  write_metadata(out, "calculated", "Tool identifier", tool.id, tool.category);
  write_metadata(out, "calculated", "Input context", state.last_run_note,
                 "Calculated model results, not new observations. Selected-object presets may contain renderer "
                 "estimates; retain their provenance.");
  write_metadata(out, "assumption", "Assumptions", tool.assumptions);
  for (const SourceRef& r : tool.references)
    write_csv_row(out, {"source", "reference", r.title, "", "", r.title, r.url, "", "", ""}, TEXT_ONLY);
  // A mismatch does not stop the export. With 3 values for 4 inputs the document says
  // "Incomplete", lists the first three inputs and leaves out the fourth.
  if (state.last_values.size() != tool.inputs.size())
    write_metadata(out, "unavailable", "Input count", "Incomplete",
                   "The supplied input list does not match the tool definition; missing values were not invented.");
  // The shorter length keeps the index inside both lists, which are paired by position.
  const size_t inputs = std::min(state.last_values.size(), tool.inputs.size());
  for (size_t i = 0; i < inputs; ++i) {
    const std::string value = csv_number(state.last_values[i]);
    write_csv_row(out,
                  {"input", "user_or_preset", tool.inputs[i].label, value, tool.inputs[i].unit,
                   "User-entered or selected-object preset", "", "Not independently verified", "", ""},
                  VALUE_COLUMN);
  }
  // Each result record carries the sources and assumptions itself, so a row copied out of the
  // document keeps its context.
  for (const ResultRow& row : o.rows) {
    const std::string value = csv_number(row.value);
    write_csv_row(out, {"result", "calculated", row.label, value, row.unit, titles, urls, tool.assumptions, "", ""},
                  VALUE_COLUMN);
  }
  for (const std::string& note : o.notes)
    write_metadata(out, "calculated", "Interpretation", note);
  std::string x, y;
  for (const CalcPlot& plot : o.plots) {
    // Built once per plot and shared by its points. The axis labels go here because a curve record
    // leaves its value and unit columns empty and has only the two coordinates.
    const std::string notes =
        fmt::format("x: {}; y: {}. Calculated curve, not measured data.", plot.x_label, plot.y_label);
    for (const PlotPoint& p : plot.points) {
      x = csv_number(p.x);
      y = csv_number(p.y);
      write_csv_row(out, {"series", "calculated", plot.title, "", "", titles, urls, notes, x, y}, POINT_COLUMNS);
    }
  }
  return out;
}

// ---- the object snapshot -------------------------------------------------------

std::string_view preset_unit(std::string_view key) {
  // The suffixes exclude one another, so their order does not matter. The underscore is part of
  // the match: a key ending in "_m" gives metres, while one ending in "_km" matches nothing and
  // gets an empty unit.
  if (key.ends_with("_kg")) return "kg";
  if (key.ends_with("_m")) return "m";
  if (key.ends_with("_s")) return "s";
  if (key.ends_with("_k")) return "K";
  if (key.ends_with("_w")) return "W";
  if (key.ends_with("_rad")) return "rad";
  // These two keys carry no unit suffix and are matched whole. "1" marks a dimensionless number,
  // whereas the empty text means that no unit is known for the key.
  if (key == "julian_date") return "d";
  if (key == "eccentricity") return "1";
  return "";
}

Result<std::string> snapshot_document(const ScienceSnapshot& s) {
  // The title stands for the whole snapshot: without one, rows and presets are not looked at.
  if (s.title.empty()) return fail("Select an object and refresh its snapshot first.");
  std::string out = start_document(3 + s.rows.size() + s.presets.size() + s.notes.size());
  write_metadata(out, "simulation_snapshot", "Object", s.title, s.classification);
  write_metadata(out, "simulation_snapshot", "Provenance", s.provenance,
                 "Snapshot of the application's adopted state. Catalogue values, estimates and procedural values "
                 "must be distinguished using provenance.");
  write_metadata(out, "simulation_snapshot", "Simulation epoch", s.epoch);
  for (const ResultRow& row : s.rows) {
    const std::string value = csv_number(row.value);
    write_csv_row(out,
                  {"object", "simulation_snapshot", row.label, value, row.unit, s.provenance, "",
                   "Adopted application value; not a new measurement", "", ""},
                  VALUE_COLUMN);
  }
  // A preset has no unit of its own, so the unit is derived from its key. A new preset whose key
  // has none of the known endings is exported without a unit.
  for (const SnapshotPreset& preset : s.presets) {
    const std::string value = csv_number(preset.value);
    const std::string_view note = preset.key == "julian_date"
                                      ? "Julian date in days; simulation UTC approximation, not elapsed SI seconds"
                                      : "Input available to explicit selected-object presets";
    write_csv_row(out,
                  {"preset_si", "simulation_snapshot", preset.key, value, preset_unit(preset.key), s.provenance, "",
                   note, "", ""},
                  VALUE_COLUMN);
  }
  for (const std::string& note : s.notes)
    write_metadata(out, "simulation_snapshot", "Interpretation", note);
  return out;
}

// ---- the reference records -----------------------------------------------------

Result<std::string> reference_document(std::span<const ReferenceRecord* const> records) {
  if (records.empty()) return fail("The reference filter has no records to export.");
  std::string out = start_document(1 + records.size());
  // The revision is a fixed text, not derived from the records, so editing the records does not
  // change it.
  write_metadata(out, "reference", "Reference bundle revision", "2026-10-20",
                 "Offline reference snapshot; values can be rounded, nominal, conventional, measured, or model "
                 "fits as stated. Not live telemetry.");
  std::string notes;
  for (const ReferenceRecord* r : records) {
    const std::string value = csv_number(r->value);
    // The ten columns have none for the quantity, and the name column holds the subject, so the
    // quantity leads the notes: "mass" with the note "rounded" becomes "mass: rounded".
    notes = fmt::format("{}: {}", r->quantity, r->note);
    // The section column takes the record's own category here, unlike the other two documents,
    // whose section names are fixed.
    write_csv_row(out, {r->category, "reference", r->subject, value, r->unit, r->source, r->source_url, notes, "", ""},
                  VALUE_COLUMN);
  }
  return out;
}

// ---- the Export tab's choice ---------------------------------------------------

Result<std::string> science_export_document(const ScienceWorkbench& wb) {
  switch (wb.export_kind) {
    case ExportKind::ObjectSnapshot: return snapshot_document(wb.snapshot);
    case ExportKind::ReferenceRecords: {
      // The list is held in a local because the document function takes only a span of it.
      const std::vector<const ReferenceRecord*> records = constants_reference_rows(wb);
      return reference_document(records);
    }
    default: break;  // the calculator's result, also for a value past the list
  }
  const CalculatorSpec* tool = workbench_calculator(wb);
  if (!tool) return fail("No calculator is selected.");
  // Looked up with find, so a tool that was never calculated is refused here and gets no entry. An
  // entry whose result is missing is refused later, by calculator_document.
  const auto it = wb.calculators.find(tool->id);
  if (it == wb.calculators.end()) return fail("Calculate the selected tool before exporting its results.");
  return calculator_document(*tool, it->second);
}

}  // namespace orvessa
