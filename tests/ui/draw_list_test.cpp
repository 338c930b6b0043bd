// The draw list's plain instances and the pointer's hit test.
#include "ui/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvessa {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(DrawList, HitTestTakesTheLeftAndTopEdgesAndHonoursTheClip) {
  UiDrawList list;
  UiInput input;
  UiContext ctx{list, input};
  const UiRect r{10, 20, 30, 40};  // x 10..40, y 20..60
  struct Case {
    float x, y;
    bool hit;
  };
  for (const Case c : {Case{10, 20, true}, Case{39.99f, 59.99f, true}, Case{40, 30, false}, Case{20, 60, false},
                       Case{9.99f, 30, false}, Case{20, 19.99f, false}, Case{NaN, 30, false}, Case{20, NaN, false}}) {
    input.x = c.x;
    input.y = c.y;
    EXPECT_EQ(pointer_in(ctx, r), c.hit) << c.x << ", " << c.y;
  }
  input.x = 10;
  input.y = 20;
  EXPECT_FALSE(pointer_in(ctx, {10, 20, 0, 40})) << "zero width";
  EXPECT_FALSE(pointer_in(ctx, {10, 20, 30, 0})) << "zero height";
  EXPECT_FALSE(pointer_in(ctx, {NaN, 20, 30, 40})) << "a NaN rectangle";

  input.x = 15;
  input.y = 25;
  ctx.clip = UiRect{0, 0, 15, 100};
  EXPECT_FALSE(pointer_in(ctx, r)) << "on the clip's right edge: outside it";
  ctx.clip = UiRect{0, 0, 16, 100};
  EXPECT_TRUE(pointer_in(ctx, r));
}

TEST(DrawList, RectanglesTakeTheOpacityAndRingsKeepTheirColour) {
  UiDrawList list;
  list.opacity = 0.5f;
  push_rect(list, {1, 2, 3, 4}, {0.1f, 0.2f, 0.3f, 0.8f});
  push_ring(list, {5, 6, 40, 40}, 1.5f, {1.0f, 0.8f, 0.35f, 0.9f});
  ASSERT_EQ(list.instances.size(), 2u);
  const render::GIn& rect = list.instances[0];
  EXPECT_EQ(rect.rect, (render::Vec4f{1, 2, 3, 4}));
  EXPECT_EQ(rect.glyph, (render::Vec4f{-1, 0, 0, 0}));
  EXPECT_EQ(rect.color, (render::Vec4f{0.1f, 0.2f, 0.3f, 0.4f}));
  const render::GIn& ring = list.instances[1];
  EXPECT_EQ(ring.rect, (render::Vec4f{5, 6, 40, 40}));
  EXPECT_EQ(ring.glyph, (render::Vec4f{-2, 1.5f, 0, 0}));
  EXPECT_EQ(ring.color, (render::Vec4f{1.0f, 0.8f, 0.35f, 0.9f}));
}

}  // namespace
}  // namespace orvessa
