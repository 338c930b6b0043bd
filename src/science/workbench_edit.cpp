/*
 * Applies keys, pasted text and button presses to the workbench state. An edit is cleaned, matched
 * to the text of the active field, appended within that field's byte limit, and then followed by
 * the field's side effects. Calculator states live in a map and are created on demand by
 * `calculator_state`, while editing reaches only those already there. Which calculator is current
 * depends on `cosmology_list`, which `listed_calculators` sets from the open tab, so that call has
 * to follow a tab change before Enter or typing is handled. Changed inputs discard the old result,
 * so a result is not shown beside inputs it was not calculated from.
 */
#include "science/workbench_edit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "science/science_export.h"

namespace orvessa {

namespace {

// Must match the start of the note written in `edit_workbench_field`; if the two differ, each edit
// wraps the previous note again.
constexpr std::string_view USER_EDITED_PREFIX = "User-edited";

// The calculation no longer matches the displayed inputs.
void drop_result(CalculatorState& state) {
  // The input texts and the preset note are left for the caller to deal with.
  state.output.reset();
  state.last_values.clear();
  state.last_run_note.clear();
  state.result_scroll = 0;
}

void set_status(ScienceWorkbench& wb, std::string text, bool is_error) {
  wb.status = std::move(text);
  wb.status_is_error = is_error;
}

// The text the active field edits and its byte limit; none when a calculator
// input names no input of a calculator already in the map.
struct FieldText {
  std::string* text = nullptr;
  size_t limit = 0;
  // Set only for a calculator input; the edit uses it to tell whether a result has to be dropped.
  CalculatorState* calculator = nullptr;
};

FieldText active_text(ScienceWorkbench& wb, const WorkbenchField& field) {
  switch (field.kind) {
    case WorkbenchFieldKind::Lookup: return {&wb.lookup_text, LOOKUP_TEXT_LIMIT};
    case WorkbenchFieldKind::ReferenceFilter: return {&wb.reference_filter, REFERENCE_FILTER_LIMIT};
    case WorkbenchFieldKind::ExportPath: return {&wb.export_path, EXPORT_PATH_LIMIT};
    case WorkbenchFieldKind::CalculatorInput: break;
  }
  const CalculatorSpec* tool = workbench_calculator(wb);
  if (!tool) return {};
  // `find` does not insert, so typing into a calculator without a state is ignored. The bounds
  // check below covers a field index left from a calculator with more inputs.
  const auto it = wb.calculators.find(tool->id);
  if (it == wb.calculators.end() || field.input >= it->second.input_texts.size()) return {};
  return {&it->second.input_texts[field.input], CALCULATOR_INPUT_LIMIT, &it->second};
}

// Control characters never enter a field as themselves: a calculator input
// keeps their place as a space, the other fields drop them. Bytes that are
// not UTF-8 arrive as U+FFFD.
std::string clean_field_text(std::string_view text, bool calculator_input) {
  std::string out;
  out.reserve(text.size());
  char32_t c = 0;
  for (size_t i = 0; i < text.size();) {
    // The index moves on before the control test, so `continue` cannot meet the same character
    // again. A tab in "1\t2" gives "1 2" in a calculator input and "12" elsewhere.
    i += utf8_decode(text, i, c);
    if (is_control_char(c)) {
      if (calculator_input) out += ' ';
      continue;
    }
    utf8_append(out, c);
  }
  return out;
}

// Appends character by character; one that does not fit is skipped, and a
// shorter one after it may still fit.
void append_within(std::string& field, std::string_view cleaned, size_t limit) {
  char32_t c = 0;
  for (size_t i = 0; i < cleaned.size();) {
    const size_t n = utf8_decode(cleaned, i, c);
    // `n` counts bytes, so a character is never split. With 63 of 64 bytes used, a two-byte "é" is
    // skipped and a following "1" still fits.
    if (field.size() + n <= limit) field.append(cleaned.substr(i, n));
    i += n;
  }
}

// Creates the calculator's state if it has none, so Enter and the button also work on a tool not
// edited before.
void run_and_report(ScienceWorkbench& wb, const CalculatorSpec& tool, std::string_view success) {
  Status run = run_calculator(calculator_state(wb, tool), tool);
  if (run) set_status(wb, std::string(success), false);
  else set_status(wb, run.error(), true);
}

}  // namespace

const CalculatorSpec* workbench_calculator(const ScienceWorkbench& wb) {
  return selected_calculator(wb.cosmology_list, wb.calculator_index, wb.cosmology_index);
}

std::span<const std::string> calculator_categories() {
  // Built once, on the first call, and kept for the rest of the run, so the returned span stays
  // valid. Entry 0 is the "no filter" choice that `calculator_category` 0 refers to.
  static const std::vector<std::string> categories = [] {
    std::vector<std::string> list = {"All categories"};
    for (size_t i = 0;; ++i) {
      const CalculatorSpec* tool = selected_calculator(false, i, 0);
      if (!tool) break;
      if (std::find(list.begin(), list.end(), tool->category) == list.end()) list.emplace_back(tool->category);
    }
    return list;
  }();
  return categories;
}

std::vector<size_t> listed_calculators(ScienceWorkbench& wb) {
  wb.cosmology_list = wb.tab == WorkbenchTab::Cosmology;
  const std::span<const std::string> categories = calculator_categories();
  // A category index past the end counts as "all". This also guards the lookup in the loop, which
  // is evaluated only when `all` is false.
  const bool all = wb.cosmology_list || wb.calculator_category == 0 || wb.calculator_category >= categories.size();
  std::vector<size_t> listed;
  for (size_t i = 0;; ++i) {
    // `i` is passed for both indices because the flag decides which list is read; a null result
    // marks the list's end.
    const CalculatorSpec* tool = selected_calculator(wb.cosmology_list, i, i);
    if (!tool) break;
    if (all || tool->category == categories[wb.calculator_category]) listed.push_back(i);
  }
  size_t& index = wb.cosmology_list ? wb.cosmology_index : wb.calculator_index;
  // If the index is 5 and the category lists 2 and 7, the index becomes 2. With nothing listed it
  // stays as it was.
  if (!listed.empty() && std::find(listed.begin(), listed.end(), index) == listed.end()) index = listed.front();
  return listed;
}

CalculatorState& calculator_state(ScienceWorkbench& wb, const CalculatorSpec& tool) {
  auto it = wb.calculators.find(tool.id);
  // References to `std::map` elements survive later insertions, so callers may hold this one while
  // other calculators are added.
  if (it == wb.calculators.end())
    it = wb.calculators.emplace(std::string(tool.id), new_calculator_state(tool.inputs)).first;
  return it->second;
}

void edit_workbench_field(ScienceWorkbench& wb, std::string_view text, bool backspace) {
  if (!wb.active_field) return;
  const WorkbenchField field = *wb.active_field;
  const bool calculator_input = field.kind == WorkbenchFieldKind::CalculatorInput;
  const std::string cleaned = clean_field_text(text, calculator_input);
  // Text that cleans to nothing returns before `replace_on_edit` is used up, so the next real edit
  // still replaces the field.
  if (cleaned.empty() && !backspace) return;
  const FieldText target = active_text(wb, field);
  if (!target.text) return;

  std::string& value = *target.text;
  const std::string before = value;
  // Typing 5 into a freshly clicked "120" gives "5", not "1205". Clearing first also frees the
  // whole byte limit for the new text.
  if (wb.replace_on_edit) value.clear();
  if (backspace) pop_last_char(value);
  else append_within(value, cleaned, target.limit);
  wb.replace_on_edit = false;
  // Compares contents, not keystrokes: retyping the same value, or a character that did not fit,
  // keeps the result and the scroll position.
  if (value == before) return;

  if (field.kind == WorkbenchFieldKind::ReferenceFilter) {
    wb.reference_scroll = 0;
    wb.reference_selected = 0;
  } else if (target.calculator) {
    CalculatorState& state = *target.calculator;
    drop_result(state);
    // Repeated edits keep the first preset named, not a growing prefix.
    if (!state.preset_note.starts_with(USER_EDITED_PREFIX))
      state.preset_note = fmt::format("User-edited inputs. Prior preset: {}", state.preset_note);
    set_status(wb, "Inputs changed. Calculate again to update results and enable calculation export.", false);
  }
}

void start_object_lookup(ScienceWorkbench& wb) {
  const std::string_view query = trim(wb.lookup_text);
  if (query.empty()) {
    set_status(wb, "Enter a body name, catalogue name or identifier, for example Jupiter or TRAPPIST-1 e.", true);
    return;
  }
  // The trimmed query is stored apart from `lookup_text`, which stays as typed.
  wb.pending_lookup = std::string(query);
  set_status(wb, "Searching loaded catalogues...", false);
}

void workbench_enter(ScienceWorkbench& wb) {
  if (!wb.active_field) return;
  switch (wb.active_field->kind) {
    case WorkbenchFieldKind::CalculatorInput:
      // The calculator is looked up afresh, and a failed run leaves the field active too, so the
      // input can be corrected at once.
      if (const CalculatorSpec* tool = workbench_calculator(wb)) run_and_report(wb, *tool, CALCULATED_ON_ENTER);
      return;
    case WorkbenchFieldKind::Lookup: start_object_lookup(wb); return;
    case WorkbenchFieldKind::ExportPath: start_science_export(wb, false, ClipboardClient()); return;
    case WorkbenchFieldKind::ReferenceFilter: wb.active_field.reset(); return;
  }
}

void press_calculate(ScienceWorkbench& wb, const CalculatorSpec& tool) {
  wb.active_field.reset();
  run_and_report(wb, tool, CALCULATED_ON_BUTTON);
}

void reset_calculator(ScienceWorkbench& wb, const CalculatorSpec& tool) {
  // Replaces the whole state, so any result, note and scroll position go along with the inputs.
  calculator_state(wb, tool) = new_calculator_state(tool.inputs);
  wb.active_field.reset();
  set_status(wb, "Example defaults restored. Calculate when ready.", false);
}

void use_selected_values(ScienceWorkbench& wb, const CalculatorSpec& tool) {
  CalculatorState& state = calculator_state(wb, tool);
  const ScienceSnapshot& snapshot = wb.snapshot;
  const size_t m = tool.inputs.size();
  // Bounds the loop by both lists, while the messages still count against all `m` inputs of the
  // tool.
  const size_t shared = std::min(m, state.input_texts.size());
  size_t copied = 0;
  for (size_t i = 0; i < shared; ++i) {
    const InputSpec& input = tool.inputs[i];
    for (const SnapshotPreset& preset : snapshot.presets) {
      if (preset.key != input.key) continue;
      // Presets are divided into the input's own unit before the range check: 6,371,000 with a
      // `to_si` of 1000 becomes 6371, which is what `min` and `max` are compared with.
      const double v = preset.value / input.to_si;
      if (std::isfinite(v) && v >= input.min && v <= input.max) {
        state.input_texts[i] = format_plain_decimal(v);
        ++copied;
      }
      // Leaves the loop even when the value was rejected, so a later preset with the same key is
      // not tried instead.
      break;  // only the first preset of a key counts
    }
  }
  // Happens even when nothing was copied, so calculating again is needed after this button in any
  // case.
  drop_result(state);
  wb.active_field.reset();
  // This overwrites a "User-edited" note, so the next edit names this preset as the prior one.
  state.preset_note = fmt::format(
      "Selected-object assumption preset: {} | {} | {}. Copied {}/{} compatible values; other fields retain their "
      "displayed inputs.",
      snapshot.title, snapshot.provenance, snapshot.epoch, copied, m);
  // The message is flagged as an error only when no value could be copied.
  set_status(wb,
             fmt::format("Copied {}/{} inputs from the snapshot. Review every field: unknown or incompatible values "
                         "stay unchanged.",
                         copied, m),
             copied == 0);
}

}  // namespace orvessa
