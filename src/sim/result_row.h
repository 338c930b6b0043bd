#pragma once
// One labelled value with its unit: a row of a calculator's result table and
// of the selected object's science snapshot.
#include <string>
#include <string_view>

namespace orvessa {

struct ResultRow {
  std::string label;
  std::string unit;    // empty for a pure number
  double value = 0.0;  // in the row's unit
};

inline ResultRow make_result_row(std::string_view label, double value, std::string_view unit) {
  return ResultRow{std::string(label), std::string(unit), value};
}

}  // namespace orvessa
