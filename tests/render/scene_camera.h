#pragma once
// A scene uniform for tests and tools: a camera at the origin looking along
// `forward` with `up` above it, the program's infinite reversed-depth
// perspective (near plane 0.001) and its inverse, and neutral gains.
#include <cmath>

#include "render/gpu_records.h"

namespace orvessa::test {

using V3 = std::array<float, 3>;

inline V3 cross3(V3 a, V3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline V3 unit3(V3 a) {
  const float n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// fov_y in radians; width and height of the "hdr" target in pixels.
inline render::Globals camera_globals(V3 forward, V3 up, float fov_y, uint32_t width, uint32_t height) {
  const V3 fwd = unit3(forward);
  const V3 right = unit3(cross3(fwd, up));
  const V3 top = cross3(right, fwd);
  const float t = std::tan(0.5f * fov_y);
  const float f = 1.0f / t;
  const float a = static_cast<float>(width) / static_cast<float>(height);
  constexpr float NEAR = 0.001f;
  render::Globals g{};
  // Rows of view_proj: f / a x right, f x up, (0, 0, 0, near), forward; stored by column.
  for (int c = 0; c < 3; ++c) {
    g.view_proj[4 * c + 0] = f / a * right[c];
    g.view_proj[4 * c + 1] = f * top[c];
    g.view_proj[4 * c + 3] = fwd[c];
  }
  g.view_proj[4 * 3 + 2] = NEAR;
  // Its inverse: columns right x a / f, up / f, (0, 0, 0, 1 / near), forward.
  for (int r = 0; r < 3; ++r) {
    g.inv_view_proj[4 * 0 + r] = right[r] * a / f;
    g.inv_view_proj[4 * 1 + r] = top[r] / f;
    g.inv_view_proj[4 * 3 + r] = fwd[r];
  }
  g.inv_view_proj[4 * 2 + 3] = 1.0f / NEAR;
  g.cam_stars = {0, 0, 0, -1};
  g.screen = {static_cast<float>(width), static_cast<float>(height), 1.0f / static_cast<float>(width),
              1.0f / static_cast<float>(height)};
  g.params = {0.0f, 1.0f, 1.0f, 1.0f};  // time, exposure, sky gain, star brightness
  g.params2 = {8.0f, 2.0f * t / static_cast<float>(height), t, 0.0f};
  return g;
}

}  // namespace orvessa::test
