#include "ui/hud_layout.h"

#include <algorithm>
#include <cmath>

namespace orvessa {

bool HudPlacer::free(const UiRect& r) const {
  // Written so that a NaN anywhere is never inside.
  if (!(r.x >= 0.0f && r.y >= 0.0f && r.x + r.w <= W_ && r.y + r.h <= H_)) return false;
  return std::none_of(taken_.begin(), taken_.end(), [&r](const UiRect& t) { return rects_overlap(r, t); });
}

size_t HudPlacer::take(const UiRect& r) {
  taken_.push_back(r);
  return taken_.size() - 1;
}

bool HudPlacer::grow(size_t part, const UiRect& r) {
  const UiRect before = taken_[part];
  release(part);
  const bool fits = free(r);
  taken_[part] = fits ? r : before;
  return fits;
}

std::optional<UiRect> HudPlacer::find(const UiRect& want, Slide slide) const {
  if (free(want)) return want;
  // The nearest free place, if any, has its top or bottom a gap from an edge
  // of something taken that lies across its column.
  std::vector<float> tops;
  for (const UiRect& t : taken_) {
    if (!(want.x < t.x + t.w && t.x < want.x + want.w)) continue;
    if (slide != Slide::Down) tops.push_back(t.y - gap_ - want.h);
    if (slide != Slide::Up) tops.push_back(t.y + t.h + gap_);
  }
  std::optional<UiRect> best;
  for (const float y : tops) {
    if (slide == Slide::Up && y > want.y) continue;
    if (slide == Slide::Down && y < want.y) continue;
    const UiRect r{want.x, y, want.w, want.h};
    if (free(r) && (!best || std::fabs(y - want.y) < std::fabs(best->y - want.y))) best = r;
  }
  return best;
}

}  // namespace orvessa
