#pragma once
// A position at galactic scale: per axis a 64-bit cell index (cells of 1e12 m)
// plus a metre offset inside the cell, galactocentric (the galactic plane is
// x-z, +y the north galactic pole, the Sun at (0, 65, 26000) light-years).
#include <array>
#include <cstdint>

#include "base/units.h"

namespace orvessa {

inline constexpr double CELL_SIZE_M = 1e12;

struct CellPos {
  std::array<int64_t, 3> cell{};  // cell index per axis
  std::array<double, 3> offset{};  // metres from the cell's lower corner, in [0, 1e12)

  bool operator==(const CellPos&) const = default;
};

}  // namespace orvessa
