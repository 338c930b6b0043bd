#pragma once
// The science workbench window's tabs other than the two calculator tabs,
// and the colours the window uses beyond the shared ones. Each tab draws into
// the window's content rectangle at the context's scale (the window's own)
// and queues in `wb.requests` what must wait for the end of the pass.
#include "base/clipboard_bridge.h"
#include "science/workbench.h"
#include "ui/draw_list.h"

namespace orvessa {

inline constexpr Rgba WORKBENCH_ERROR_COLOUR = {1.0f, 0.45f, 0.4f, 1.0f};
inline constexpr Rgba WORKBENCH_FILL = WINDOW_FILL;
inline constexpr Rgba WORKBENCH_STRIPE = IDLE_FILL;
inline constexpr Rgba WORKBENCH_HIGHLIGHT = HOVER_FILL;

void draw_object_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& content);
void draw_catalogue_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& content);
void draw_reference_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& content);
// `clipboard` serves "Copy CSV".
void draw_export_tab(ScienceWorkbench& wb, UiContext& ctx, const UiRect& content, const ClipboardClient& clipboard);

}  // namespace orvessa
