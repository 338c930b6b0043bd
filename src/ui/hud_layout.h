#pragma once
// Where the HUD's parts go when the places the layout gives them would put
// one over another. Parts are placed in order of importance; each takes its
// own place when that is free, else the nearest free place straight above or
// below it, a gap away from what it passes.
#include <optional>
#include <vector>

#include "ui/draw_list.h"

namespace orvessa {

// Which way a part may move from its place.
enum class Slide { Up, Down, Either };

class HudPlacer {
 public:
  // W, H: the window; `gap`: pixels between a part that moved and the one it
  // moved past.
  HudPlacer(float W, float H, float gap) : W_(W), H_(H), gap_(gap) {}

  // The rectangle lies inside the window and over nothing taken.
  bool free(const UiRect& r) const;

  // `want`, or the nearest free rectangle that `slide` allows with its x and
  // size; nothing when there is none.
  std::optional<UiRect> find(const UiRect& want, Slide slide) const;

  // Takes `r`; the result names the part for grow and release.
  size_t take(const UiRect& r);

  // The part's rectangle becomes `r` when r, the part aside, is free: a part
  // placed folded unfolds, or one released comes back elsewhere. Whether it
  // did.
  bool grow(size_t part, const UiRect& r);

  // The part no longer takes any room until it grows again.
  void release(size_t part) { taken_[part] = {}; }

 private:
  float W_, H_, gap_;
  std::vector<UiRect> taken_;
};

}  // namespace orvessa
