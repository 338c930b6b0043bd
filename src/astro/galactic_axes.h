#pragma once
// The program's galactic axes: x along minus the IAU galactic Y axis, y along
// the north galactic pole, z along minus the IAU galactic X axis (from the
// galactic centre toward the Sun). Galactocentric positions put the Sun at
// (0, 65, 26000) light-years.
#include <array>
#include <cmath>

namespace orvessa {

using Vec3d = std::array<double, 3>;

inline constexpr Vec3d SUN_POSITION_LY = {0.0, 65.0, 26000.0};

// Obliquity of the J2000 ecliptic, 23.4392911 degrees.
inline constexpr double OBLIQUITY_J2000_COS = 0.9174820628405731;
inline constexpr double OBLIQUITY_J2000_SIN = 0.3977771541526823;

// Rows of the J2000 equatorial-to-IAU-galactic rotation, to ten digits.
inline constexpr Vec3d GALACTIC_G1 = {-0.0548755604, -0.8734370902, -0.4838350155};
inline constexpr Vec3d GALACTIC_G2 = {0.4941094279, -0.44482963, 0.7469822445};
inline constexpr Vec3d GALACTIC_G3 = {-0.867666149, -0.1980763734, 0.4559837762};

// A J2000 equatorial unit vector from right ascension and declination in radians.
inline Vec3d equatorial_direction(double ra_rad, double dec_rad) {
  return {std::cos(dec_rad) * std::cos(ra_rad), std::cos(dec_rad) * std::sin(ra_rad), std::sin(dec_rad)};
}

// A J2000 equatorial vector in the program's galactic axes: (-(G2.e), G3.e, -(G1.e)).
inline Vec3d equatorial_to_galactic(const Vec3d& e) {
  auto dot = [&](const Vec3d& g) { return g[0] * e[0] + g[1] * e[1] + g[2] * e[2]; };
  return {-dot(GALACTIC_G2), dot(GALACTIC_G3), -dot(GALACTIC_G1)};
}

// A vector in the program's galactic axes as a J2000 equatorial vector: the
// inverse (transpose) of `equatorial_to_galactic`.
inline Vec3d galactic_to_equatorial(const Vec3d& g) {
  return {-GALACTIC_G2[0] * g[0] + GALACTIC_G3[0] * g[1] - GALACTIC_G1[0] * g[2],
          -GALACTIC_G2[1] * g[0] + GALACTIC_G3[1] * g[1] - GALACTIC_G1[1] * g[2],
          -GALACTIC_G2[2] * g[0] + GALACTIC_G3[2] * g[1] - GALACTIC_G1[2] * g[2]};
}

// A J2000 ecliptic vector as a J2000 equatorial vector (a turn about x by the obliquity).
inline constexpr Vec3d ecliptic_to_equatorial(const Vec3d& v) {
  return {v[0], v[1] * OBLIQUITY_J2000_COS - v[2] * OBLIQUITY_J2000_SIN,
          v[1] * OBLIQUITY_J2000_SIN + v[2] * OBLIQUITY_J2000_COS};
}

}  // namespace orvessa
