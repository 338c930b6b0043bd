#pragma once
// A position at galactic scale: per axis a 64-bit cell index (cells of 1e12 m)
// plus a metre offset inside the cell, galactocentric (the galactic plane is
// x-z, +y the north galactic pole, the Sun at (0, 65, 26000) light-years).
//
// Every change of an offset must be followed by normalisation of that axis,
// so that the offset stays small enough to keep metre precision anywhere in
// the galaxy. Positions far apart are compared in light-years; positions near
// the camera in metres through `position_delta`.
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

// Brings one axis's offset back into [0, 1e12) by moving whole cells into
// the index. An offset already in range is left alone; a NaN offset stays NaN.
void normalise_axis(CellPos& p, int axis);
void normalise(CellPos& p);

// Moves a position by a metre vector, normalising every axis.
void add_metres(CellPos& p, const std::array<double, 3>& metres);

// Galactocentric light-years per axis: (cell x 1e12 + offset) / one light-year.
std::array<double, 3> cell_pos_to_light_years(const CellPos& p);
// The position of galactocentric light-year coordinates.
CellPos cell_pos_from_light_years(const std::array<double, 3>& ly);

// a - b in metres per axis; the cell difference is taken in 64-bit integers
// first, so nearby positions differ exactly wherever they are.
std::array<double, 3> position_delta(const CellPos& a, const CellPos& b);

}  // namespace orvessa
