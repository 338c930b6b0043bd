#pragma once
// A saved place: one "bookmark =" line of the settings file.
#include <array>
#include <string>

#include "base/cell_pos.h"

namespace orvessa {

struct Bookmark {
  std::string name;                     // display name; may be empty
  CellPos position;                     // the camera position
  std::array<double, 4> orientation{};  // camera orientation quaternion x, y, z, w (w scalar)
  double time = 0.0;                    // simulation time, seconds since J2000

  bool operator==(const Bookmark&) const = default;
};

}  // namespace orvessa
