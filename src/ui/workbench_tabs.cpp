// Sections: Object tab; Catalogue tab; Reference tab; Export tab.
#include "ui/workbench_tabs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/format.h"
#include "platform/process.h"
#include "science/reference_records.h"
#include "science/science_export.h"
#include "science/workbench_edit.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"

namespace orvessa {

namespace {

// A text field of the workbench: focused while it takes the keyboard, marked
// while the next edit replaces it; a click gives it the keyboard and arms
// the replacement.
void workbench_field(ScienceWorkbench& wb, UiContext& ctx, const UiRect& r, std::string_view text,
                     WorkbenchField field) {
  // Focus is read before the widget runs, so the pass that takes a click still draws the field in
  // its earlier state; the new focus shows from the next pass.
  const bool focused = wb.active_field == field;
  // The replace flag is one value shared by all fields of the workbench, so it counts here only
  // together with focus. Without that test every field would look marked at once.
  if (text_field(ctx, r, text, focused, focused && wb.replace_on_edit)) {
    wb.active_field = field;
    wb.replace_on_edit = true;
  }
}

// Makes owned copies of the views, in their order. The selector works with indexes into this list,
// so the order of the source array decides what each stored index means.
template <size_t N>
std::vector<std::string> as_strings(const std::array<std::string_view, N>& texts) {
  return std::vector<std::string>(texts.begin(), texts.end());
}

// Used by both the table row and the detail heading, so a record's value reads the same in both
// places.
std::string record_value(const ReferenceRecord& r) { return fmt::format("{} {}", format_value(r.value), r.unit); }

}  // namespace

// ---- Object tab --------------------------------------------------------------------

void draw_object_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& c) {
  // Each length below is in units multiplied by this scale; the content rectangle itself is
  // already in pixels.
  const float t = ctx.scale;
  const ScienceSnapshot& snapshot = wb.snapshot;
  // The refresh is queued, not done here, because `snapshot` refers into the workbench and is read
  // down to the end of this function. run_workbench_requests carries it out later.
  if (button(ctx, c.x + c.w - 154 * t, c.y, 154 * t, 30 * t, "Refresh snapshot", false))
    wb.requests.push_back({WorkbenchRequest::RefreshSnapshot, {}, {}});
  // The title's width leaves out the 154 units of the button and a gap of 16, so a long title is
  // clipped before it reaches the button.
  draw_label_clipped(ctx.list, t, {c.x, c.y, c.w - 170 * t, 30 * t}, 18, TEXT_COLOUR,
                     snapshot.title.empty() ? "Select a planet, star or deep-sky object" : snapshot.title);
  draw_wrapped_text(
      ctx.list, t, {c.x, c.y + 40 * t, c.w, 52 * t}, 13, DIM_TEXT_COLOUR,
      snapshot.provenance.empty()
          ? "Object values are snapshots. Select a body in the universe and refresh to inspect it."
          : std::string_view(snapshot.provenance),
      0);
  // The rows take 54 % of the width and the notes take what is left after a gap of 20 units. With
  // a width of 1000 at scale 1 the list is 540 wide, and the notes start at 560 and are 440 wide.
  const float list_w = 0.54f * c.w;
  result_list(ctx, {c.x, c.y + 106 * t, list_w, c.h - 106 * t}, snapshot.rows, wb.object_rows_scroll);

  // The text is put together anew in each pass, so it follows a refreshed snapshot with no cached
  // copy to invalidate. The fixed sentences come first and stand there even when the snapshot has
  // no notes.
  std::string notes = fmt::format(
      "Snapshot epoch: {}\n\nMissing quantities are not inferred by the workbench. Use selected in a calculator "
      "deliberately copies compatible values; review its assumptions.\n\n",
      snapshot.epoch);
  for (const std::string& note : snapshot.notes) {
    notes += note;
    notes += "\n\n";
  }
  wrapped_text_box(ctx, {c.x + list_w + 20 * t, c.y + 106 * t, c.w - list_w - 20 * t, c.h - 106 * t}, notes,
                   wb.object_notes_scroll);
}

// ---- Catalogue tab -----------------------------------------------------------------

void draw_catalogue_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& c) {
  const float t = ctx.scale;
  draw_label_clipped(ctx.list, t, {c.x, c.y, c.w, 26 * t}, 16, ACCENT_COLOUR,
                     fmt::format("{} stars | {} exoplanets in {} systems | {} deep-sky objects | {} active bodies",
                                 wb.star_count, wb.exoplanet_count, wb.exoplanet_system_count, wb.deep_sky_count,
                                 wb.system_body_count));
  draw_wrapped_text(ctx.list, t, {c.x, c.y + 35 * t, c.w, 48 * t}, 12, DIM_TEXT_COLOUR,
                    fmt::format("{}\n{}", wb.data_pack_version, wb.data_summary), 0);
  draw_label_clipped(ctx.list, t, {c.x, c.y + 90 * t, c.w, 19 * t}, 12, TEXT_COLOUR,
                     "Find a planet, moon, star, exoplanet, galaxy, nebula or catalogue identifier");
  workbench_field(wb, ctx, {c.x, c.y + 115 * t, c.w - 112 * t, 32 * t}, wb.lookup_text,
                  {WorkbenchFieldKind::Lookup});
  if (button(ctx, c.x + c.w - 100 * t, c.y + 115 * t, 100 * t, 32 * t, "Search", true)) start_object_lookup(wb);

  // The list starts 166 units down and ends 25 above the bottom of the content. A content height
  // of 500 at scale 1 leaves 309 units, which is 9 whole rows of 33.
  const UiRect area = {c.x, c.y + 166 * t, c.w, c.h - 191 * t};
  const size_t visible = whole_steps(area.h, 33 * t);
  // This comes before any row is read: the Down key raises the scroll position without looking at
  // the number of results, so the position can arrive here past the end.
  scroll_list(ctx, area, wb.catalogue_scroll, wb.lookup_results.size(), visible);
  if (wb.lookup_results.empty())
    draw_wrapped_text(ctx.list, t, area, 13, DIM_TEXT_COLOUR,
                      "Search loaded catalogue data by name. Examples: Jupiter, Europa, TRAPPIST-1 e, Kepler-22 b, "
                      "M31, Sirius. Install the real-universe data pack in Settings for the full local catalogue.",
                      0);
  // Both limits are needed, since the last page may be short. With 12 results, 9 visible rows and
  // a scroll position of 5, j runs from 0 to 6 and shows results 5 to 11.
  for (size_t j = 0; j < visible && wb.catalogue_scroll + j < wb.lookup_results.size(); ++j) {
    const SearchResult& result = wb.lookup_results[wb.catalogue_scroll + j];
    const float r = area.y + 33 * t * static_cast<float>(j);
    // The stripe follows the row on the screen and not the result, so the stripes stand still
    // while the list scrolls under them.
    if (j % 2 == 0) push_rect(ctx.list, {c.x, r, c.w, 31 * t}, WORKBENCH_STRIPE);
    draw_label_clipped(ctx.list, t, {c.x + 8 * t, r, c.w - 81 * t, 31 * t}, 13, TEXT_COLOUR, result.text);
    // Flying also closes the window, so it waits in the queue until the window has been drawn.
    if (button(ctx, c.x + c.w - 66 * t, r + 2 * t, 66 * t, 27 * t, "Fly", false))
      wb.requests.push_back({WorkbenchRequest::FlyTo, result.target, {}});
  }
  draw_label_clipped(
      ctx.list, t, {c.x, c.y + c.h - 33 * t, c.w, 33 * t}, 11, DIM_TEXT_COLOUR,
      fmt::format("{} matches | Wheel / arrow keys scroll | Fly opens the selected body in the universe",
                  wb.lookup_results.size()));
}

// ---- Reference tab -----------------------------------------------------------------

void draw_reference_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& c) {
  const float t = ctx.scale;
  // Built once, on the first call, and kept for later passes. `reference_category` is an index
  // into this list.
  static const std::vector<std::string> categories = as_strings(REFERENCE_CATEGORIES);
  // Scroll position and selection are indexes into the filtered rows and mean nothing in another
  // category, so both go back to the first row.
  if (option_selector(ctx, {c.x, c.y, 225 * t, 30 * t}, wb.reference_category, categories)) {
    wb.reference_scroll = 0;
    wb.reference_selected = 0;
  }
  workbench_field(wb, ctx, {c.x + 238 * t, c.y, c.w - 238 * t, 30 * t}, wb.reference_filter,
                  {WorkbenchFieldKind::ReferenceFilter});

  // Fetched after the selector, so a category picked in this pass already decides the rows. The
  // vector holds pointers to records and is used only within this pass.
  const std::vector<const ReferenceRecord*> records = constants_reference_rows(wb);
  const size_t m = records.size();
  draw_label_clipped(
      ctx.list, t, {c.x, c.y + 39 * t, c.w, 20 * t}, 12, DIM_TEXT_COLOUR,
      fmt::format("{} records | Search names, quantities, notes and sources | Click a row for provenance", m));

  // The 210 units left out are the 70 above the list and 140 below it for the details, whose rule
  // is drawn 137 units above the bottom. At scale 1 a content height of 500 gives 290, or 8 rows
  // of 34; below a height of 240 the floor of 30 applies, which holds no whole row.
  const float list_h = std::fmax(c.h - 210 * t, 30 * t);
  const UiRect area = {c.x, c.y + 70 * t, c.w, list_h};
  const size_t visible = whole_steps(list_h, 34 * t);
  scroll_list(ctx, area, wb.reference_scroll, m, visible);
  for (size_t j = 0; j < visible && wb.reference_scroll + j < m; ++j) {
    // The index into the filtered records, not the row on the screen. The selection is stored in
    // this form, so it stays with its record while the list scrolls.
    const size_t k = wb.reference_scroll + j;
    const ReferenceRecord& record = *records[k];
    const float r = area.y + 34 * t * static_cast<float>(j);
    const UiRect row = {c.x, r, c.w, 32 * t};
    const bool hovered = pointer_in(ctx, row);
    if (hovered || k == wb.reference_selected) push_rect(ctx.list, row, WORKBENCH_HIGHLIGHT);
    else if (j % 2 == 0) push_rect(ctx.list, row, WORKBENCH_STRIPE);
    draw_label_clipped(ctx.list, t, {c.x + 7 * t, r, 0.32f * c.w - 14 * t, 32 * t}, 12, TEXT_COLOUR, record.subject);
    draw_label_clipped(ctx.list, t, {c.x + 0.32f * c.w, r, 0.37f * c.w - 7 * t, 32 * t}, 12, DIM_TEXT_COLOUR,
                       record.quantity);
    draw_label_clipped(ctx.list, t, {c.x + 0.69f * c.w, r, 0.31f * c.w - 7 * t, 32 * t}, 12, ACCENT_COLOUR,
                       record_value(record));
    // A press picks the row under the pointer and is marked as used. The details are drawn after
    // this loop, so they show the new choice in the same pass.
    if (hovered && ctx.input.pressed) {
      wb.reference_selected = k;
      ctx.click_consumed = true;
    }
  }
  // A narrower filter can leave the selection past the end: index 12 with 5 records left becomes
  // 4. The empty list is handled apart because m - 1 would wrap round to a huge number.
  wb.reference_selected = std::min(wb.reference_selected, m == 0 ? 0 : m - 1);

  push_rect(ctx.list, {c.x, c.y + c.h - 137 * t, c.w, t}, BORDER_COLOUR);
  const float y0 = c.y + c.h - 128 * t;
  // Must return here, for the selected index is 0 even when there is no record to read.
  if (m == 0) {
    draw_label_clipped(ctx.list, t, {c.x, y0, c.w - 130 * t, 26 * t}, 13, DIM_TEXT_COLOUR,
                       "No records match this filter.");
    return;
  }
  const ReferenceRecord& chosen = *records[wb.reference_selected];
  draw_label_clipped(ctx.list, t, {c.x, y0, c.w - 130 * t, 22 * t}, 14, TEXT_COLOUR,
                     fmt::format("{}: {} = {}", chosen.subject, chosen.quantity, record_value(chosen)));
  draw_wrapped_text(ctx.list, t, {c.x, y0 + 30 * t, c.w - 130 * t, 80 * t}, 12, DIM_TEXT_COLOUR,
                    fmt::format("{}\nSource: {}\n{}", chosen.note, chosen.source, chosen.source_url), 0);
  if (button(ctx, c.x + c.w - 118 * t, y0 + 7 * t, 118 * t, 30 * t, "Open source", false))
    platform::open_url(chosen.source_url);
}

// ---- Export tab --------------------------------------------------------------------

namespace {

// Describes what an export would contain for the chosen kind. The count of reference records comes
// from the same call the Reference tab uses, so both show the same number. Kinds without a case of
// their own go on to the calculator text below.
std::string export_summary(const ScienceWorkbench& wb) {
  switch (wb.export_kind) {
    case ExportKind::ObjectSnapshot:
      return fmt::format("OBJECT: {}\nEpoch: {}\n{}", wb.snapshot.title, wb.snapshot.epoch, wb.snapshot.provenance);
    case ExportKind::ReferenceRecords:
      return fmt::format(
          "REFERENCE: {} records matching the Reference tab's current category and search. Includes values, units, "
          "notes and sources.",
          constants_reference_rows(wb).size());
    default: break;
  }
  // Null when no calculator is selected; that case must be answered before the id is used.
  const CalculatorSpec* tool = workbench_calculator(wb);
  if (!tool) return "Select a calculator and Calculate to prepare a result.";
  // find adds no entry for a calculator that has none yet. A missing entry and an entry without
  // output both lead to the last message.
  const auto it = wb.calculators.find(tool->id);
  if (it != wb.calculators.end() && it->second.output)
    return fmt::format(
        "CALCULATION: {}\n{}\nExports the last explicitly calculated inputs, metrics, plot samples, assumptions and "
        "citations.",
        tool->title, it->second.last_run_note);
  return fmt::format(
      "{} has no current result. Open its calculator and press Calculate before exporting. Input changes invalidate "
      "earlier results.",
      tool->title);
}

}  // namespace

void draw_export_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& c, const ClipboardClient& clipboard) {
  const float t = ctx.scale;
  draw_label_clipped(ctx.list, t, {c.x, c.y, c.w, 27 * t}, 18, ACCENT_COLOUR, "Export a reproducible CSV snapshot");
  static const std::vector<std::string> kinds = as_strings(EXPORT_KIND_LABELS);
  // A stored value past the list counts as the first kind.
  size_t kind = static_cast<size_t>(wb.export_kind) < kinds.size() ? static_cast<size_t>(wb.export_kind) : 0;
  // The selector works on a local index, which is cast back only when it reports a change. The
  // summary is drawn afterwards and so describes the new kind at once.
  if (option_selector(ctx, {c.x, c.y + 43 * t, c.w, 32 * t}, kind, kinds))
    wb.export_kind = static_cast<ExportKind>(kind);
  draw_wrapped_text(ctx.list, t, {c.x, c.y + 91 * t, c.w, std::fmin(0.31f * c.h, 126 * t)}, 13, DIM_TEXT_COLOUR,
                    export_summary(wb), 0);

  // The lower half starts at 48 % of the height but at least 211 units down. At scale 1 a height
  // of 500 gives 240, while 400 gives 211, since 192 would be too little.
  const float y1 = c.y + std::fmax(0.48f * c.h, 211 * t);
  draw_label_clipped(ctx.list, t, {c.x, y1, c.w, 21 * t}, 13, TEXT_COLOUR,
                     "New CSV file path (Ctrl+V pastes; existing files are never overwritten)");
  workbench_field(wb, ctx, {c.x, y1 + 30 * t, c.w, 32 * t}, wb.export_path, {WorkbenchFieldKind::ExportPath});
  // The flag tells the two exports apart: true copies to the clipboard, false saves to the path in
  // the field above.
  if (button(ctx, c.x, y1 + 77 * t, 180 * t, 33 * t, "Copy CSV", false)) start_science_export(wb, true, clipboard);
  if (button(ctx, c.x + 192 * t, y1 + 77 * t, 180 * t, 33 * t, "Save new CSV", true))
    start_science_export(wb, false, clipboard);
  // The text gets the height left under the buttons; in a low window the difference can be
  // negative and becomes 0.
  draw_wrapped_text(ctx.list, t, {c.x, y1 + 127 * t, c.w, std::fmax(c.y + c.h - y1 - 127 * t, 0.0f)}, 12,
                    DIM_TEXT_COLOUR,
                    "CSV retains numeric precision and provenance. Calculator outputs are mathematical model "
                    "estimates. Selected-object properties may be procedural or inferred; reference records identify "
                    "measured, nominal and approximate quantities. File and clipboard operations run in the "
                    "background.",
                    0);
}

}  // namespace orvessa
