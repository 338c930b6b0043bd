#pragma once
// The colours of the spectroscopy workspace beyond the shared ones, and its
// two text routines: one line fitted to a width, and word-wrapped text in a
// rectangle. Both use the draw list's scale
// and look at no more of the text than the space can show, so a text of
// megabytes (a spectrum's source) costs as little as a short one.
#include <cstddef>
#include <string_view>

#include "ui/draw_list.h"

namespace orvessa {

inline constexpr Rgba AMBER_COLOUR = {1.0f, 0.78f, 0.35f, 1.0f};
inline constexpr Rgba ERROR_COLOUR = {1.0f, 0.45f, 0.4f, 1.0f};
inline constexpr Rgba WORKSPACE_FILL = WINDOW_FILL;

// How many characters of size z draw_text_box shows in a width.
size_t text_box_chars(const UiDrawList& list, float width, float z);

// One line with its top-left corner at (x, y): control characters become
// spaces; a text longer than the width holds is cut to its first characters
// and "..." (nothing at all when fewer than four characters fit).
void draw_text_box(UiDrawList& list, float x, float y, float width, float z, const Rgba& colour,
                   std::string_view text);

// The words of `text` (split at Unicode white space) in greedy lines of the
// rectangle's width, as many lines as its height holds, z x 1.35 apart. A
// word longer than a line stands alone, shortened. When the text needs more
// lines, the last one shown says so instead. Returns the height used.
float draw_text_panel(UiDrawList& list, const UiRect& r, float z, const Rgba& colour, std::string_view text);

inline constexpr std::string_view TEXT_PANEL_MORE = "More reference details are available in Data & sources.";

}  // namespace orvessa
