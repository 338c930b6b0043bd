#pragma once
// The Moon's geocentric position from the leading terms of the ELP-2000/82
// theory in the truncated form of Meeus, Astronomical Algorithms (2nd ed.),
// chapter 47.
#include <array>
#include <cstdint>

#include "astro/galactic_axes.h"

namespace orvessa {

// One periodic term of the longitude and distance: multipliers of D, M, M'
// and F, the sine coefficient in millionths of a degree and the cosine
// coefficient in metres.
struct LunarTerm {
  int8_t d, m, mp, f;
  int32_t l;  // 1e-6 degree
  int32_t r;  // metres
};

inline constexpr size_t LUNAR_TERM_COUNT = 28;
extern const std::array<LunarTerm, LUNAR_TERM_COUNT> LUNAR_LR_TERMS;

struct LunarEcliptic {
  double longitude_deg = 0.0;  // J2000 ecliptic (the precession since J2000 taken out)
  double latitude_deg = 0.0;
  double distance_m = 0.0;
};

// The series at t seconds since J2000.
LunarEcliptic lunar_ecliptic(double t);

// The Moon's position relative to the Earth, metres in galactic axes.
Vec3d lunar_position(double t);

}  // namespace orvessa
