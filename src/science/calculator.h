#pragma once
// The calculators of the science workbench: their descriptors, results and
// working state, the three registries, and the run pipeline that turns typed
// input texts into a result or one sentence for the status line.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "sim/result_row.h"

namespace orvessa {

// One numeric input. Values are typed in the display unit; SI value =
// display value x to_si.
struct InputSpec {
  std::string_view key;  // quantity and SI unit, matched against snapshot preset keys
  std::string_view label;
  std::string_view unit;  // empty for a dimensionless input
  double default_value = 0.0;
  double min = 0.0;  // inclusive
  double max = 0.0;  // inclusive
  double to_si = 1.0;
};

struct SourceRef {
  std::string_view title;
  std::string_view url;
};

struct PlotPoint {
  double x = 0.0;
  double y = 0.0;
};

// One curve, points in drawing order.
struct CalcPlot {
  std::string title;
  std::string x_label;
  std::string y_label;
  std::vector<PlotPoint> points;
};

struct CalcOutput {
  std::vector<ResultRow> rows;
  std::vector<std::string> notes;
  std::vector<CalcPlot> plots;
};

// Input values in display units, one per input in order.
using CalcRunFn = Result<CalcOutput> (*)(std::span<const double> values);

struct CalculatorSpec {
  std::string_view id;  // keys the workbench's map of states
  std::string_view title;
  std::string_view category;
  std::string_view summary;
  std::span<const InputSpec> inputs;
  std::span<const SourceRef> references;
  std::string_view assumptions;
  CalcRunFn run_fn = nullptr;
};

inline constexpr std::string_view INITIAL_PRESET_NOTE = "User-editable example inputs; review assumptions before use.";

struct CalculatorState {
  std::vector<std::string> input_texts;  // one per input, same order
  std::vector<double> last_values;       // of the last successful run, else empty
  std::string preset_note{INITIAL_PRESET_NOTE};
  std::string last_run_note;  // preset_note as it was at the last successful run
  std::optional<CalcOutput> output;
  size_t result_view = 0;  // 0 Results, 1 Plot, 2 Notes
  size_t plot_index = 0;
  size_t input_scroll = 0;
  size_t result_scroll = 0;
  size_t notes_scroll = 0;
};

extern const std::array<CalculatorSpec, 20> ASTRO_TOOLS;
extern const std::array<CalculatorSpec, 7> OBSERVING_TOOLS;
extern const std::array<CalculatorSpec, 6> COSMOLOGY_TOOLS;

// The Calculators tab lists ASTRO_TOOLS then OBSERVING_TOOLS (27 entries);
// the Cosmology tab lists COSMOLOGY_TOOLS. None past the end of the list.
const CalculatorSpec* selected_calculator(bool cosmology_list, size_t calculator_index, size_t cosmology_index);

CalculatorState new_calculator_state(std::span<const InputSpec> inputs);

// Parses, range-checks and runs; on success stores the result in the state,
// on failure leaves it without result and returns the sentence.
Status run_calculator(CalculatorState& state, const CalculatorSpec& tool);

// One value per pair of text and input (as many as the shorter list has), or
// the parse sentence of the first text that is not a number.
Result<std::vector<double>> parse_input_texts(std::span<const std::string> texts, std::span<const InputSpec> inputs);

// A decimal number after trimming white space: optional sign, digits with an
// optional point, optional exponent; inf, infinity and nan in any case. A
// number too large for a double reads as infinity, one too small as zero.
std::optional<double> parse_calculator_number(std::string_view text);

// How each family words its range check.
enum class RangeWording {
  Pipeline,        // "{} must be finite and between {} and {} {}.", bounds by format_value_round_trip
  GeneralTools,    // "{} must be a finite value from {} to {} {}.", plain decimal bounds
  OwnFamilies,     // "{} must be between {} and {} {}.", plain decimal bounds
};

// The sentence for the first value (in input order) that is not finite or is
// outside its input's inclusive range; none when all pass. Bounds read back as
// themselves; an empty unit leaves no space before the full stop.
std::optional<std::string> range_failure(std::span<const double> values, std::span<const InputSpec> inputs,
                                         RangeWording wording);

// The general tools: count and range checks in their own wording, the compute
// function, then a check that every row and plot point is finite.
using ComputeFn = Result<CalcOutput> (*)(std::span<const double> values);
Result<CalcOutput> run_validated_tool(std::span<const InputSpec> inputs, std::span<const double> values,
                                      ComputeFn compute);

struct ToolRow {
  std::string_view label;
  double value = 0.0;
  std::string_view unit;
};
CalcOutput build_tool_output(std::initializer_list<ToolRow> rows,
                             std::optional<std::string_view> note = std::nullopt);

// Whether every row value and every plot coordinate is finite.
bool output_is_finite(const CalcOutput& output);

}  // namespace orvessa
