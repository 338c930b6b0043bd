#pragma once
// One labelled value with its unit: the rows of a calculator's result and of
// the science snapshot.
#include <string>

namespace orvessa {

struct ResultRow {
  std::string label;
  std::string unit;  // empty for a pure number
  double value = 0.0;  // in the row's unit
};

}  // namespace orvessa
