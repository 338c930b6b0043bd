#pragma once
// A view-projection of the tests' own for placing things on screen: the
// camera looks along -z with y up, a perspective of vertical field of view
// `fov` (radians) on a W x H viewport (column-major; clip w = -z, so a
// direction (x, y, -1) lands at x F H / W, y F in normalised coordinates
// with F = 1 / tan(fov / 2)).
#include <cmath>

#include "render/gpu_records.h"

namespace orvessa::test {

inline render::Mat4f looking_along_minus_z(double fov, double W, double H) {
  const double F = 1.0 / std::tan(fov / 2);
  render::Mat4f m{};
  m[0] = static_cast<float>(F * H / W);
  m[5] = static_cast<float>(F);
  m[11] = -1.0f;
  m[14] = 0.1f;
  return m;
}

}  // namespace orvessa::test
