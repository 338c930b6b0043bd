#pragma once
// The fixed reference values of the science workbench: physical constants,
// unit definitions, IAU nominal values, approximate Solar System data,
// cosmological parameters, epochs of cosmic history and waveband boundaries,
// each with its unit, a caveat and its source; and the Reference tab's filter,
// which the export of "Filtered reference records" shares so that the file
// holds exactly the rows the tab shows.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "science/workbench.h"

namespace orvessa {

struct ReferenceRecord {
  std::string_view category;  // one of REFERENCE_CATEGORIES after the first
  std::string_view subject;   // "Sun", "Planck 2018", "Speed of light", ...
  std::string_view quantity;
  std::string_view unit;  // "1" for a dimensionless value
  std::string_view note;  // the caveat shown with the value
  std::string_view source;
  std::string_view source_url;
  double value = 0.0;  // in `unit`
};

extern const std::array<ReferenceRecord, 110> REFERENCE_RECORDS;

// The Reference tab's category choice; `reference_category` indexes it.
inline constexpr std::array<std::string_view, 8> REFERENCE_CATEGORIES = {
    "All categories", "Constants", "Units", "IAU nominal", "Solar System", "Cosmology", "Cosmic history", "Wavebands"};

// The next record at or after `cursor` that passes the workbench's category
// choice (`category` names it) and the lower-cased, trimmed filter text, with
// `cursor` moved past it; none at the end of the table. The filter is looked
// for in the subject, quantity, category, note and source; not in the unit,
// the address or the value.
const ReferenceRecord* find_constant(size_t& cursor, std::string_view category, std::string_view filter,
                                     const ScienceWorkbench& wb);

// Every record that passes the Reference tab's category and filter, in table
// order. Rebuilt on each call: the table is small.
std::vector<const ReferenceRecord*> constants_reference_rows(const ScienceWorkbench& wb);

}  // namespace orvessa
