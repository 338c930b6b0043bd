#pragma once
// The science CSV: the self-describing document the Export tab saves or
// copies, for a calculator's result, the selected object's snapshot or the
// filtered reference records. Ten columns; every line ends with CR LF; text
// columns are always quoted and guarded against formulas, number columns are
// bare and empty for a value that is not finite.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "science/reference_records.h"
#include "science/workbench.h"

namespace orvessa {

inline constexpr std::string_view SCIENCE_CSV_HEADER =
    "section,kind,name,value,unit,source,source_url,notes,x_value,y_value\r\n";

// The number-column lists the documents use: none, `value`, or `x_value` and `y_value`.
inline constexpr std::array<size_t, 0> TEXT_ONLY{};
inline constexpr std::array<size_t, 1> VALUE_COLUMN{3};
inline constexpr std::array<size_t, 2> POINT_COLUMNS{8, 9};

// Appends one record: the fields at `number_columns` as they are (already
// number texts), every other field escaped and quoted; then CR LF.
void write_csv_row(std::string& out, const std::array<std::string_view, 10>& fields,
                   std::span<const size_t> number_columns);

// The unit a snapshot preset's key names: "_kg" kg, "_m" m, "_s" s, "_k" K,
// "_w" W, "_rad" rad; "julian_date" d, "eccentricity" 1; otherwise none.
std::string_view preset_unit(std::string_view key);

// The document of the Export tab's kind, or the kind's refusal.
Result<std::string> science_export_document(const ScienceWorkbench& wb);

// The three documents. The calculator's refuses a state without a current
// result; the snapshot's an empty title; the reference one an empty list.
Result<std::string> calculator_document(const CalculatorSpec& tool, const CalculatorState& state);
Result<std::string> snapshot_document(const ScienceSnapshot& snapshot);
Result<std::string> reference_document(std::span<const ReferenceRecord* const> records);

}  // namespace orvessa
