/*
 * Turns the texts typed into a calculator into a stored result, or into one sentence saying why
 * there is none. run_calculator leads the way: parse the texts, check the ranges, call the tool's
 * function, check that the output is finite, and only then fill the state. run_validated_tool
 * makes the same checks for callers that already have numbers, and touches no state. Both stop at
 * the first failure, so later steps can rely on the earlier ones.
 */
#include "science/calculator.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"

namespace orvessa {

namespace {

// size() depends only on the array type, so this is a compile-time constant although the arrays
// are declared extern.
constexpr size_t CALCULATOR_LIST_SIZE = ASTRO_TOOLS.size() + OBSERVING_TOOLS.size();

bool is_nan_word(std::string_view t) { return eq_bytes_ignore_case(t, "nan"); }

}  // namespace

const CalculatorSpec* selected_calculator(bool cosmology_list, size_t calculator_index, size_t cosmology_index) {
  if (cosmology_list) return cosmology_index < COSMOLOGY_TOOLS.size() ? &COSMOLOGY_TOOLS[cosmology_index] : nullptr;
  if (calculator_index < ASTRO_TOOLS.size()) return &ASTRO_TOOLS[calculator_index];
  // The second list continues the index of the first: with 20 and 7 tools, index 20 is the first
  // observing tool, 26 the last, and 27 gives null.
  if (calculator_index < CALCULATOR_LIST_SIZE) return &OBSERVING_TOOLS[calculator_index - ASTRO_TOOLS.size()];
  return nullptr;
}

CalculatorState new_calculator_state(std::span<const InputSpec> inputs) {
  CalculatorState state;
  state.input_texts.reserve(inputs.size());
  // Defaults are stored as text because a run reads its input from the texts alone.
  for (const InputSpec& input : inputs) state.input_texts.push_back(format_plain_decimal(input.default_value));
  return state;
}

std::optional<double> parse_calculator_number(std::string_view text) {
  std::string_view t = trim(text);
  // from_chars reads a '-' but not a '+'; a second sign after the '+' is refused by hand.
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) return std::nullopt;
  }
  if (t.empty()) return std::nullopt;
  const char* end = t.data() + t.size();
  double v = 0.0;
  const auto r = std::from_chars(t.data(), end, v, std::chars_format::general);
  // Trailing characters refuse the whole text, so "1.5 km" is not read as 1.5. This comes before
  // the range case, so "1e400x" is refused too instead of becoming infinity.
  if (r.ptr != end) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range) {
    const bool negative = t.front() == '-';
    // from_chars reports too large and too small with the same error and leaves v unset, so the
    // decimal exponent tells them apart: "1e400" becomes infinity, "-1e-400" becomes -0.0.
    const bool overflow = decimal_leading_exponent(negative ? t.substr(1) : t) >= 0;
    const double magnitude = overflow ? INFINITY : 0.0;
    return negative ? -magnitude : magnitude;
  }
  if (r.ec != std::errc{}) return std::nullopt;
  // from_chars also takes "nan(chars)"; only the bare word is a number here.
  if (std::isnan(v) && !is_nan_word(t.front() == '-' ? t.substr(1) : t)) return std::nullopt;
  return v;
}

Result<std::vector<double>> parse_input_texts(std::span<const std::string> texts, std::span<const InputSpec> inputs) {
  const size_t n = std::min(texts.size(), inputs.size());
  std::vector<double> values;
  values.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::optional<double> v = parse_calculator_number(texts[i]);
    // Infinity and nan parse as numbers and pass here; range_failure refuses them later, with a
    // sentence that gives the bounds.
    if (!v) return fail(fmt::format("{}: enter a number such as 1.25 or 1.25e6 ({}).", inputs[i].label, inputs[i].unit));
    values.push_back(*v);
  }
  return values;
}

std::optional<std::string> range_failure(std::span<const double> values, std::span<const InputSpec> inputs,
                                         RangeWording wording) {
  const size_t n = std::min(values.size(), inputs.size());
  for (size_t i = 0; i < n; ++i) {
    const InputSpec& in = inputs[i];
    const double v = values[i];
    if (std::isfinite(v) && v >= in.min && v <= in.max) continue;
    // Bounds are written so that they read back as the bounds themselves: a
    // rounded maximum (32 for 31.999999999) would name a value that is refused.
    // A dimensionless input ends the sentence without a space before the stop.
    const std::string unit = in.unit.empty() ? std::string() : fmt::format(" {}", in.unit);
    // Each wording returns from its own case. A new one without a case would let the loop run on
    // past the bad value and report no failure.
    switch (wording) {
      case RangeWording::Pipeline:
        return fmt::format("{} must be finite and between {} and {}{}.", in.label, format_value_round_trip(in.min),
                           format_value_round_trip(in.max), unit);
      case RangeWording::GeneralTools:
        return fmt::format("{} must be a finite value from {} to {}{}.", in.label, format_plain_decimal(in.min),
                           format_plain_decimal(in.max), unit);
      case RangeWording::OwnFamilies:
        return fmt::format("{} must be between {} and {}{}.", in.label, format_plain_decimal(in.min),
                           format_plain_decimal(in.max), unit);
    }
  }
  return std::nullopt;
}

bool output_is_finite(const CalcOutput& output) {
  for (const ResultRow& row : output.rows) {
    if (!std::isfinite(row.value)) return false;
  }
  for (const CalcPlot& plot : output.plots) {
    for (const PlotPoint& p : plot.points) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
  }
  return true;
}

Status run_calculator(CalculatorState& state, const CalculatorSpec& tool) {
  // Clearing comes first so that each early return below leaves no result of an earlier run beside
  // the new error. The input texts and preset note stay for another try.
  state.output.reset();
  state.last_values.clear();
  state.last_run_note.clear();
  state.result_scroll = 0;

  Result<std::vector<double>> parsed = parse_input_texts(state.input_texts, tool.inputs);
  if (!parsed) return std::move(parsed).take_error();
  std::vector<double> values = std::move(parsed).value();
  // parse_input_texts stops at the shorter list, so missing texts show up only as a short count.
  // An empty text has already failed as not a number.
  if (values.size() != tool.inputs.size()) return fail("Fill every input field.");
  if (auto bad = range_failure(values, tool.inputs, RangeWording::Pipeline)) return fail(std::move(*bad));

  // Values go in as typed, in display units; to_si is not applied here.
  Result<CalcOutput> out = tool.run_fn(values);
  if (!out) return std::move(out).take_error();
  // Inputs within their ranges can still overflow or divide by zero inside the tool.
  if (!output_is_finite(*out)) return fail("These inputs produce an undefined or overflowing result.");

  state.last_values = std::move(values);
  state.last_run_note = state.preset_note;
  state.output = std::move(out).value();
  // The new output may have fewer plots than the last, so an old index could point past the end.
  state.plot_index = 0;
  return {};
}

Result<CalcOutput> run_validated_tool(std::span<const InputSpec> inputs, std::span<const double> values,
                                      ComputeFn compute) {
  // The exact count matters because range_failure checks only as many pairs as the shorter list
  // has.
  if (values.size() != inputs.size()) return fail("Fill every input field.");
  if (auto bad = range_failure(values, inputs, RangeWording::GeneralTools)) return fail(std::move(*bad));
  Result<CalcOutput> out = compute(values);
  if (!out) return out;
  if (!output_is_finite(*out)) return fail("The supplied values exceed the finite range of this model.");
  return out;
}

CalcOutput build_tool_output(std::initializer_list<ToolRow> rows, std::optional<std::string_view> note) {
  CalcOutput out;
  out.rows.reserve(rows.size());
  for (const ToolRow& r : rows) out.rows.push_back(make_result_row(r.label, r.value, r.unit));
  // Without a note the list stays empty; a note that is present but empty would still add an
  // entry.
  if (note) out.notes.emplace_back(*note);
  return out;
}

}  // namespace orvessa
