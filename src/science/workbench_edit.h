#pragma once
// What changes the science workbench outside drawing: typed, pasted and
// erased text in its fields, the catalogue lookup request, and what Enter,
// "Calculate", "Reset" and "Use selected" do to a calculator's state.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "science/workbench.h"

namespace orvessa {

inline constexpr std::string_view CALCULATED_ON_ENTER =
    "Calculated from the displayed inputs. Model notes and sources are in Notes.";
inline constexpr std::string_view CALCULATED_ON_BUTTON =
    "Calculated from displayed inputs. Notes contains assumptions, provenance and sources.";

// The calculator the open list and its index name; none past the list's end.
const CalculatorSpec* workbench_calculator(const ScienceWorkbench& wb);

// The Calculators tab's category choice: "All categories", then each category
// of its 27 tools in order of first appearance.
std::span<const std::string> calculator_categories();

// The tools the open tab lists, as indices into its list: the Cosmology tab's
// six, or the Calculators tab's 27 narrowed to the chosen category. Sets
// `cosmology_list` from the tab, and moves the tab's index to the first
// listed tool when the category hides the one it names.
std::vector<size_t> listed_calculators(ScienceWorkbench& wb);

// The calculator's state in the workbench, a fresh one with the example
// inputs when it has none yet.
CalculatorState& calculator_state(ScienceWorkbench& wb, const CalculatorSpec& tool);

// Applies typed or pasted text (`backspace` false) or one Backspace (`text`
// empty) to the active field. Control characters become spaces in a
// calculator input and are dropped elsewhere; a character that would take
// the field past its byte limit is skipped. A changed calculator input drops
// that calculator's result; a changed reference filter returns the list to
// its first row.
void edit_workbench_field(ScienceWorkbench& wb, std::string_view text, bool backspace);

// Turns the trimmed lookup text into the query for the next interface pass,
// or refuses an empty one on the status line.
void start_object_lookup(ScienceWorkbench& wb);

// Enter in the open field: a calculator input calculates (the field stays
// active), the lookup text starts the lookup, the export path saves a new
// file; the reference filter, or no field, only ends typing.
void workbench_enter(ScienceWorkbench& wb);

// The calculator panel's buttons on the shown tool. Each ends typing.
void press_calculate(ScienceWorkbench& wb, const CalculatorSpec& tool);
void reset_calculator(ScienceWorkbench& wb, const CalculatorSpec& tool);
// Copies the snapshot's presets into the inputs whose key they match, where
// the value lies in the input's range; other inputs keep their text.
void use_selected_values(ScienceWorkbench& wb, const CalculatorSpec& tool);

}  // namespace orvessa
