#pragma once
// The immediate-mode interface's shared pieces: the rectangle, the colours
// every window uses, the context handed to widgets for one pass, the two
// plain instances (a solid rectangle and a ring) and the pointer's hit test.
//
// Lengths are design units times a scale: "10 s" is 10 x scale pixels.
// Positions are pixels of the window's client area, origin top-left, y down.
#include <optional>
#include <vector>

#include "sim/text_line.h"
#include "sim/ui_records.h"

namespace orvessa {

struct UiRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

inline constexpr Rgba IDLE_FILL = {0.06f, 0.075f, 0.11f, 0.95f};
inline constexpr Rgba HOVER_FILL = {0.09f, 0.12f, 0.19f, 0.95f};
inline constexpr Rgba ACTIVE_FILL = {0.14f, 0.3f, 0.55f, 1.0f};
inline constexpr Rgba TEXT_COLOUR = {0.88f, 0.92f, 1.0f, 1.0f};
inline constexpr Rgba DIM_TEXT_COLOUR = {0.55f, 0.62f, 0.74f, 1.0f};
inline constexpr Rgba ACCENT_COLOUR = {0.35f, 0.68f, 1.0f, 1.0f};
// The ground of every window. Opaque: the interface is blended in linear
// light, where even a twentieth of a bright star behind a window shows
// through it as plainly as its text.
inline constexpr Rgba WINDOW_FILL = {0.035f, 0.043f, 0.065f, 1.0f};
// Panel borders and scroll-bar tracks; push_rect makes its alpha the list's opacity.
inline constexpr Rgba BORDER_COLOUR = {0.18f, 0.26f, 0.4f, 1.0f};

// A colour's red, green and blue with another alpha.
constexpr Rgba with_alpha(const Rgba& c, float alpha) { return {c[0], c[1], c[2], alpha}; }

// What every widget of one pass shares. Widgets never read click_consumed
// before acting: the layers of the pass keep widgets from overlapping.
struct UiContext {
  UiDrawList& list;
  const UiInput& input;
  std::optional<UiRect> clip{};  // the pointer counts only inside it; drawing is never clipped
  float scale = 1.0f;          // the widgets' own geometry
  bool click_consumed = false;   // a widget used this frame's click, drag or wheel
  bool pointer_over_ui = false;  // the pointer is over a panel
  bool wheel_consumed = false;   // an enclosing scroll area owns the wheel
  std::vector<UiRect>* panels = nullptr;  // when set, every panel drawn adds its rectangle
};

// The widgets' scale: the UI scale, smaller in a window below 800 x 500, and
// never below 0.1. A NaN operand is ignored.
float widget_scale(float s_raw, float W, float H);

// A solid rectangle, its alpha multiplied by the list's opacity.
void push_rect(UiDrawList& list, const UiRect& r, const Rgba& colour);

// A ring inscribed in the rectangle, of radius min(w, h) / 2 - thickness; the
// colour unchanged.
void push_ring(UiDrawList& list, const UiRect& r, float thickness, const Rgba& colour);

// The two rectangles share some area; edges that only touch do not, and a
// rectangle without area overlaps nothing.
bool rects_overlap(const UiRect& a, const UiRect& b);

// The pointer lies inside `r` (left and top edges in, right and bottom out)
// and inside the clip rectangle when there is one. NaN never hits.
bool pointer_in(const UiContext& ctx, const UiRect& r);

}  // namespace orvessa
