// Sections: the window; the Composition tab; the Data & sources tab; the text
// field.
#include "ui/workspace_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/format.h"
#include "base/text.h"
#include "science/atmosphere_tables.h"
#include "science/reference_table.h"
#include "science/spectrum_jobs.h"
#include "ui/spectrum_view.h"
#include "ui/text_draw.h"
#include "ui/widgets.h"
#include "ui/workspace_text.h"

namespace orvessa {

namespace {

constexpr Rgba SCENE_DIM = {0.0f, 0.0f, 0.0f, 0.6f};
constexpr std::array<std::string_view, 3> TAB_CAPTIONS = {"Composition", "Spectrum", "Data & sources"};
constexpr std::string_view STATUS_HINT =
    "Reference composition and synthetic models are separate from user-supplied observations. Esc closes this "
    "workspace.";
constexpr std::string_view CSV_HINT =
    "CSV: wavelength_um (or wavelength_nm), normalized_flux / transmission / transit_depth_ppm, optional "
    "uncertainty. Use one quantity per file; decimal points and comma-separated columns.";
constexpr std::string_view NO_SOURCE = "No measured atmosphere reference is bundled for this body.";

std::string subtitle(const SpectroscopyWorkspace& ws) {
  // A NaN fails the first test and infinity the second, so a temperature that is unknown in either
  // way, or not positive, is left out of the line.
  if (ws.temperature_k > 0.0 && std::isfinite(ws.temperature_k))
    return fmt::format("{}  |  simulated class: {}  |  equilibrium/effective temperature {} K", ws.body_name,
                       ws.planet_class, format_fixed(ws.temperature_k, 0));
  return fmt::format("{}  |  simulated class: {}", ws.body_name, ws.planet_class);
}

void draw_composition_tab(const SpectroscopyWorkspace& ws, UiContext& ctx, const UiRect& area, float s) {
  UiDrawList& list = ctx.list;
  const float cx = area.x, cy = area.y, cw = area.w, ch = area.h;
  const AtmosphereReference& ref = ws.reference;
  draw_text(list, cx, cy, 15, ACCENT_COLOUR, fmt::format("ATMOSPHERE REFERENCE - {}", ref.provenance));
  // The panel returns the height it used, and the species rows start 10 units below that. A
  // summary of one line at scale 1 uses 14 x 1.35 = 18.9 units, so the first row is at 56.9.
  const float h = draw_text_panel(list, {cx, cy + 28 * s, cw, 56 * s}, 14, TEXT_COLOUR, ref.summary);
  // The lowest 84 units stay free for the note.
  float r = cy + 28 * s + h + 10 * s;
  for (const AtmosphereSpecies& species : ref.species) {
    // Species that no longer fit are left out. With an area 574 high at scale 1 the rows must end
    // by 490; starting at 56.9 and 29 apart, 14 of them fit.
    if (r + 28 * s > cy + ch - 84 * s) break;
    push_rect(list, {cx, r, cw, 26 * s}, IDLE_FILL);
    draw_text(list, cx + 10 * s, r + 5 * s, 14, TEXT_COLOUR, species.molecule);
    draw_text_box(list, cx + 0.3f * cw, r + 6 * s, 0.7f * cw - 10 * s, 13, DIM_TEXT_COLOUR, species.amount);
    r += 29 * s;
  }
  // The note follows the last row drawn, so it moves up when there are few species, and takes the
  // height that remains.
  draw_text_panel(list, {cx, r + 9 * s, cw, std::max(cy + ch - (r + 9 * s), 0.0f)}, 12, AMBER_COLOUR, ref.note);
}

void draw_data_tab(SpectroscopyWorkspace& ws, UiContext& ctx, const UiRect& area, float s,
                   const ClipboardBridge& clipboard, UrlOpener open_url) {
  UiDrawList& list = ctx.list;
  const float cx = area.x, cy = area.y, cw = area.w;
  draw_text_panel(list, {cx, cy, cw, 39 * s}, 12, TEXT_COLOUR, CSV_HINT);
  draw_workspace_field(ws, ctx, {cx, cy + 45 * s, cw, 29 * s}, WORKSPACE_FIELD_IMPORT_PATH, "Import CSV path");
  draw_workspace_field(ws, ctx, {cx, cy + 80 * s, cw, 29 * s}, WORKSPACE_FIELD_SOURCE,
                       "Source / instrument / citation");
  // The starters themselves refuse while a job runs.
  if (button(ctx, cx, cy + 116 * s, 136 * s, 28 * s, ws.data_job ? "Working..." : "Import file", false))
    start_spectrum_import(ws);
  if (button(ctx, cx + 145 * s, cy + 116 * s, 136 * s, 28 * s, "Paste CSV", false))
    start_spectrum_paste(ws, clipboard.client());
  draw_text_box(list, cx + 292 * s, cy + 124 * s, std::max(cw - 292 * s, 0.0f), 11, DIM_TEXT_COLOUR,
                "Click a field to type; Ctrl+V pastes a path or source.");
  draw_workspace_field(ws, ctx, {cx, cy + 156 * s, cw, 29 * s}, WORKSPACE_FIELD_EXPORT_PATH,
                       "Export to new CSV path");
  if (button(ctx, cx, cy + 192 * s, 136 * s, 28 * s, "Export shown CSV", false)) start_spectrum_export(ws);
  draw_text_box(list, cx + 148 * s, cy + 200 * s, cw - 148 * s, 11, DIM_TEXT_COLOUR,
                "Exports the spectrum selected in the Spectrum tab; existing files are preserved.");

  draw_text(list, cx, cy + 238 * s, 13, ACCENT_COLOUR, "REFERENCE SOURCES & OBSERVATION ARCHIVES");
  // Guards both uses of front() below, which must not be called on an empty list.
  const bool has_source = !ws.reference.sources.empty();
  draw_text_box(list, cx, cy + 261 * s, cw, 11, DIM_TEXT_COLOUR,
                has_source ? ws.reference.sources.front().title : NO_SOURCE);
  // Three equal buttons with two gaps of 8 units. A width of 1000 at scale 1 gives 328 each,
  // starting at 0, 336 and 672.
  const float top = cy + 282 * s, bw = (cw - 16 * s) / 3;
  // The button stands first in the condition so that it is drawn in either case; a click without a
  // source does nothing.
  if (button(ctx, cx, top, bw, 28 * s, has_source ? "Body reference" : "No body reference", false) && has_source)
    open_url(ws.reference.sources.front().url);
  if (button(ctx, cx + bw + 8 * s, top, bw, 28 * s, "Exoplanet Archive", false))
    open_url(refs::EXOPLANET_ARCHIVE.url);
  if (button(ctx, cx + 2 * (bw + 8 * s), top, bw, 28 * s, "HITRAN bands", false)) open_url(HITRAN_URL);
}

}  // namespace

// ---- The window ----------------------------------------------------------------------

bool update_spectroscopy_workspace(SpectroscopyWorkspace& ws, UiContext& ctx, float W, float H,
                                   const ClipboardBridge& clipboard, UrlOpener open_url) {
  // Comes before the drawing, so that what a finished job changes in the workspace shows in this
  // same pass.
  poll_spectrum_job(ws);

  // fmin and fmax pass over a NaN quotient.
  const float s = std::fmax(std::fmin(std::fmin(ctx.scale, W / 820.0f), H / 540.0f), 0.1f);
  // The context and the list each carry a scale, and the two need not agree, so both are saved and
  // put back.
  const float outer_ctx_scale = ctx.scale, outer_list_scale = ctx.list.scale;
  ctx.scale = s;
  ctx.list.scale = s;
  UiDrawList& list = ctx.list;

  // At most 1040 x 760 units, and 12 units clear of each edge in a smaller viewport. A viewport of
  // 820 x 540 at scale 1 gives a panel of 796 x 516.
  const float pw = std::min(1040 * s, W - 24 * s), ph = std::min(760 * s, H - 24 * s);
  const float x = (W - pw) / 2, y = (H - ph) / 2;
  push_rect(list, {0, 0, W, H}, SCENE_DIM);
  panel(ctx, x, y, pw, ph, WORKSPACE_FILL);
  // Set for the whole screen and not just the panel, so that a press on the dimmed scene around it
  // does not reach the scene either.
  ctx.click_consumed = true;
  ctx.pointer_over_ui = true;
  draw_text(list, x + 18 * s, y + 14 * s, 18, ACCENT_COLOUR, "ATMOSPHERIC SPECTROSCOPY");
  // Kept until the end instead of returning at once, since the scales must be restored first. The
  // caller gets the answer and does the closing.
  const bool close = button(ctx, x + pw - 44 * s, y + 9 * s, 30 * s, 28 * s, "X", false);
  draw_text_box(list, x + 18 * s, y + 44 * s, pw - 36 * s, 13, TEXT_COLOUR, subtitle(ws));

  for (uint64_t i = 0; i < TAB_CAPTIONS.size(); ++i) {
    if (button(ctx, x + static_cast<float>(18 + 158 * i) * s, y + 69 * s, 150 * s, 30 * s, TAB_CAPTIONS[i],
               ws.tab == i)) {
      // The index is what the tab constants below are compared with, so the captions must keep
      // their order. The change comes before the content is drawn and takes effect in this pass.
      ws.tab = i;
      // Otherwise typed text would go on changing a field that is no longer on the screen.
      ws.active_field = WORKSPACE_FIELD_NONE;
    }
  }
  // The 186 units are 112 above the content and 74 below it; the status text starts 59 units above
  // the bottom, which leaves a gap of 15.
  const UiRect content{x + 20 * s, y + 112 * s, pw - 40 * s, ph - 186 * s};
  if (ws.tab == WORKSPACE_TAB_COMPOSITION) draw_composition_tab(ws, ctx, content, s);
  else if (ws.tab == WORKSPACE_TAB_SPECTRUM) draw_spectrum_tab(ws, ctx, content, s);
  else draw_data_tab(ws, ctx, content, s, clipboard, open_url);

  draw_text_panel(list, {content.x, y + ph - 59 * s, content.w, 46 * s}, 12,
                  ws.status_is_error ? ERROR_COLOUR : DIM_TEXT_COLOUR,
                  ws.status.empty() ? STATUS_HINT : std::string_view(ws.status));

  ctx.scale = outer_ctx_scale;
  list.scale = outer_list_scale;
  return close;
}

// ---- The text field ----------------------------------------------------------------------

void draw_workspace_field(SpectroscopyWorkspace& ws, UiContext& ctx, const UiRect& r, uint8_t field,
                          std::string_view label) {
  // Points into the workspace, so clearing it below changes the stored text. A number that names
  // no field gives null, and nothing is drawn.
  std::string* text = workspace_field_text(ws, field);
  if (!text) return;
  const float s = ctx.scale;
  panel(ctx, r.x, r.y, r.w, r.h, ws.active_field == field ? ACTIVE_FILL : IDLE_FILL);
  // The panel is already drawn, so its active fill follows in the next pass, while the underscore
  // below appears in this one.
  if (ctx.input.pressed && pointer_in(ctx, r)) ws.active_field = field;
  if (button(ctx, r.x + r.w - 28 * s, r.y + 3 * s, 23 * s, r.h - 6 * s, "X", false)) {
    ws.active_field = field;
    text->clear();
  }
  // The text starts 9 units in and ends 35 before the right edge, 7 short of the clear button.
  const float tx = r.x + 9 * s, ty = r.y + 7 * s, tw = r.w - 44 * s;
  // An empty field shows its label instead, without the underscore even when it has the keyboard.
  if (text->empty()) {
    draw_text_box(ctx.list, tx, ty, tw, 12, DIM_TEXT_COLOUR, label);
    return;
  }
  // The end of the text, where typing happens, stays in view.
  const size_t n = std::max<size_t>(whole_steps(r.w - 52 * s, glyph_advance(ctx.list, 12)), 1);
  // The characters are collected from the end and then turned round: with n = 4, `abcdef` gives
  // `fedc` and then `cdef`. Passing the whole text would show its beginning, because draw_text_box
  // cuts at the end. The count is taken from a width 8 units less than the box, which leaves space
  // for the underscore.
  std::string shown = reverse_chars(last_chars_reversed(*text, n));
  if (ws.active_field == field) shown += '_';
  draw_text_box(ctx.list, tx, ty, tw, 12, TEXT_COLOUR, shown);
}

}  // namespace orvessa
