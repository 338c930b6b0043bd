/*
 * Appends solid rectangles and rings to the draw list as instance records, told apart by -1 or -2
 * in the first slot of their second group, and answers the overlap and pointer tests that layout
 * and widgets rely on.
 */
#include "ui/draw_list.h"

#include <cmath>

namespace orvessa {

namespace {

bool inside(float px, float py, const UiRect& r) {
  // Written so that any NaN makes a comparison, and so the test, false.
  return r.x <= px && px < r.x + r.w && r.y <= py && py < r.y + r.h;
}

}  // namespace

// At a UI scale of 1.5 in a 1200 x 600 window the limits are 1.5 and 1.2, so the result is 1.2.
float widget_scale(float s_raw, float W, float H) {
  return std::fmax(0.1f, std::fmin(std::fmin(s_raw, W / 800.0f), H / 500.0f));
}

void push_rect(UiDrawList& list, const UiRect& r, const Rgba& c) {
  list.instances.push_back(render::GIn{{r.x, r.y, r.w, r.h}, {-1.0f, 0.0f, 0.0f, 0.0f},
                                       {c[0], c[1], c[2], c[3] * list.opacity}});
}

void push_ring(UiDrawList& list, const UiRect& r, float thickness, const Rgba& c) {
  list.instances.push_back(render::GIn{{r.x, r.y, r.w, r.h}, {-2.0f, thickness, 0.0f, 0.0f}, {c[0], c[1], c[2], c[3]}});
}

bool rects_overlap(const UiRect& a, const UiRect& b) {
  // Negating the whole test also rejects a NaN size.
  if (!(a.w > 0.0f && a.h > 0.0f && b.w > 0.0f && b.h > 0.0f)) return false;
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool pointer_in(const UiContext& ctx, const UiRect& r) {
  const float px = ctx.input.x, py = ctx.input.y;
  if (!inside(px, py, r)) return false;
  return !ctx.clip || inside(px, py, *ctx.clip);
}

}  // namespace orvessa
