#pragma once
// Helpers of the calculator tests: finding a calculator by id, running it on
// values, and comparing a result with a value printed to a given number of
// digits.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "science/calculator.h"

namespace orvessa::testing {

inline const CalculatorSpec& calculator(std::string_view id) {
  using List = std::span<const CalculatorSpec>;
  for (List list : {List(ASTRO_TOOLS), List(OBSERVING_TOOLS), List(COSMOLOGY_TOOLS)}) {
    for (const CalculatorSpec& s : list) {
      if (s.id == id) return s;
    }
  }
  ADD_FAILURE() << "no calculator " << id;
  std::abort();
}

inline std::vector<double> defaults_of(const CalculatorSpec& tool) {
  std::vector<double> v;
  for (const InputSpec& in : tool.inputs) v.push_back(in.default_value);
  return v;
}

// Runs the calculator's run function on the values (defaults when empty).
inline Result<CalcOutput> run_on(std::string_view id, std::vector<double> values = {}) {
  const CalculatorSpec& tool = calculator(id);
  if (values.empty()) values = defaults_of(tool);
  return tool.run_fn(values);
}

// Half a unit of the last digit written in `printed` ("9.8203", "-4.4358e8").
inline double printed_tolerance(std::string_view printed) {
  const size_t e = printed.find_first_of("eE");
  const std::string_view mantissa = printed.substr(0, e);
  const size_t point = mantissa.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  int exponent = 0;
  if (e != std::string_view::npos) std::from_chars(printed.data() + e + 1, printed.data() + printed.size(), exponent);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// The actual value rounds to the printed one (up to a hair for decimal
// representation).
inline ::testing::AssertionResult matches_printed(double actual, std::string_view printed) {
  double expected = 0.0;
  std::from_chars(printed.data(), printed.data() + printed.size(), expected);
  const double tol = printed_tolerance(printed) * (1 + 1e-9);
  if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << printed << " (+/- " << tol << "), got "
                                       << ::testing::PrintToString(actual);
}

// Each printed string checks the row at its position; an empty string skips it.
inline void expect_rows(const CalcOutput& out, const std::vector<std::string>& printed, std::string_view what) {
  ASSERT_GE(out.rows.size(), printed.size()) << what;
  for (size_t i = 0; i < printed.size(); ++i) {
    if (printed[i].empty()) continue;
    EXPECT_TRUE(matches_printed(out.rows[i].value, printed[i])) << what << " row " << i << " " << out.rows[i].label;
  }
}

struct EdgeCase {
  std::string id;
  std::vector<double> inputs;  // empty: the defaults
  std::vector<std::string> rows;
};

inline void check_edge_cases(const std::vector<EdgeCase>& cases) {
  for (const EdgeCase& c : cases) {
    Result<CalcOutput> out = run_on(c.id, c.inputs);
    ASSERT_TRUE(out.ok()) << c.id << ": " << out.error();
    expect_rows(*out, c.rows, c.id);
  }
}

inline std::string error_of(std::string_view id, std::vector<double> values) {
  Result<CalcOutput> out = run_on(id, std::move(values));
  return out.ok() ? std::string("(success)") : out.error();
}

}  // namespace orvessa::testing
