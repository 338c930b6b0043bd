/*
 * Selects reference records by resuming a linear scan from a shared cursor until nothing more
 * matches, so the rows keep table order and point into the table instead of copying it.
 */
#include "science/reference_records.h"

#include <fmt/format.h>

#include "base/search_key.h"
#include "base/text.h"

namespace orvessa {

const ReferenceRecord* find_constant(size_t& cursor, std::string_view category, std::string_view filter,
                                     const ScienceWorkbench& wb) {
  while (cursor < REFERENCE_RECORDS.size()) {
    // Advancing before the tests keeps a returned record from being found again on the next call.
    const ReferenceRecord& r = REFERENCE_RECORDS[cursor++];
    if (wb.reference_category != 0 && r.category != category) continue;
    if (filter.empty()) return &r;
    // Joining the fields with spaces lets a phrase span two of them: "sun mass" matches subject
    // "Sun" with quantity "Mass".
    const std::string searched =
        lowercase_full(fmt::format("{} {} {} {} {}", r.subject, r.quantity, r.category, r.note, r.source));
    if (searched.find(filter) != std::string::npos) return &r;
  }
  return nullptr;
}

std::vector<const ReferenceRecord*> constants_reference_rows(const ScienceWorkbench& wb) {
  // An index past the list names no category, so no record passes.
  const std::string_view category =
      wb.reference_category < REFERENCE_CATEGORIES.size() ? REFERENCE_CATEGORIES[wb.reference_category] : "";
  const std::string filter = lowercase_full(trim(wb.reference_filter));
  std::vector<const ReferenceRecord*> rows;
  size_t cursor = 0;
  while (const ReferenceRecord* r = find_constant(cursor, category, filter, wb)) rows.push_back(r);
  return rows;
}

}  // namespace orvessa
