/*
 * Sums periodic terms into the Moon's ecliptic longitude, latitude and distance, then turns these
 * into a position vector. lunar_ecliptic forms the mean angles for the given time, runs the term
 * table and adds the smaller corrections; lunar_position calls it and rotates the result from
 * ecliptic through equatorial to galactic axes. No state is kept, so calls may come in any order.
 */
#include "astro/lunar_series.h"

#include <cmath>
#include <cstdlib>

#include "astro/physical_constants.h"

namespace orvessa {

// The first 28 rows of Meeus's Table 47.A, in the book's order; the rows
// further down are below the precision the scene needs.
const std::array<LunarTerm, LUNAR_TERM_COUNT> LUNAR_LR_TERMS = {{
    {0, 0, 1, 0, 6288774, -20905355},
    {2, 0, -1, 0, 1274027, -3699111},
    {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},
    {0, 1, 0, 0, -185116, 48888},
    {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},
    {2, -1, -1, 0, 57066, -152138},
    {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},
    {0, 1, -1, 0, -40923, -129620},
    {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},
    {2, 0, 0, -2, 15327, 10321},
    {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},
    {4, 0, -1, 0, 10675, -34782},
    {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},
    {2, 1, -1, 0, -7888, 24208},
    {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},
    {1, 1, 0, 0, 4987, -16675},
    {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},
    {4, 0, 0, 0, 3861, -11650},
    {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},
}};

namespace {

// Angles in degrees, reduced so the sines keep their precision far from J2000.
double reduce(double deg) { return std::fmod(deg, 360.0); }
double sind(double deg) { return std::sin(deg * DEGREE_RAD); }
double cosd(double deg) { return std::cos(deg * DEGREE_RAD); }

}  // namespace

LunarEcliptic lunar_ecliptic(double t) {
  const double T = t / JULIAN_CENTURY_S;
  // Mean arguments, linear in T only.
  const double Lp = reduce(218.3164477 + 481267.88123421 * T);
  // D is the Moon's mean elongation from the Sun, M the Sun's mean anomaly, Mp the Moon's mean
  // anomaly and F its argument of latitude.
  const double D = reduce(297.8501921 + 445267.1114034 * T);
  const double M = reduce(357.5291092 + 35999.0502909 * T);
  const double Mp = reduce(134.9633964 + 477198.8675055 * T);
  const double F = reduce(93.272095 + 483202.0175233 * T);
  // Terms that involve the Sun's anomaly scale with the slowly changing eccentricity of the
  // Earth's orbit.
  const double E = 1.0 - 0.002516 * T;
  const double A1 = reduce(119.75 + 131.849 * T);
  const double A2 = reduce(53.09 + 479264.29 * T);
  const double A3 = reduce(313.45 + 481266.484 * T);

  double sum_l = 0.0;
  double sum_r = 0.0;
  for (const LunarTerm& row : LUNAR_LR_TERMS) {
    const double x = row.d * D + row.m * M + row.mp * Mp + row.f * F;
    double k = 1.0;
    // Raises E to |m|, so rows without M stay unscaled. One century after J2000 E is 0.997484, and
    // the -185116 row counts as about -184650.
    for (int n = std::abs(row.m); n > 0; --n) k *= E;
    sum_l += row.l * k * sind(x);
    sum_r += row.r * k * cosd(x);
  }

  // The first 13 rows of Meeus's Table 47.B.
  double sum_b = 5128122 * sind(F) + 280602 * sind(Mp + F) + 277693 * sind(Mp - F) + 173237 * sind(2 * D - F) +
                 55413 * sind(2 * D - Mp + F) + 46271 * sind(2 * D - Mp - F) + 32573 * sind(2 * D + F) +
                 17198 * sind(2 * Mp + F) + 9266 * sind(2 * D + Mp - F) + 8822 * sind(2 * Mp - F) +
                 8216 * E * sind(2 * D - M - F) + 4324 * sind(2 * D - 2 * Mp - F) + 4200 * sind(2 * D + Mp + F);

  // These corrections are in millionths of a degree like the sums, so they must go in before the
  // division below.
  sum_l += 3958 * sind(A1) + 1962 * sind(Lp - F) + 318 * sind(A2);
  sum_b += -2235 * sind(Lp) + 382 * sind(A3) + 175 * sind(A1 - F) + 175 * sind(A1 + F) + 127 * sind(Lp - Mp) -
           115 * sind(Lp + Mp);

  LunarEcliptic out;
  // The last term takes out precession, about 1.397 degrees after one century. The result is not
  // wrapped to 0..360, which the sines and cosines in lunar_position do not mind.
  out.longitude_deg = Lp + sum_l / 1000000.0 - 1.3969713 * T;
  out.latitude_deg = sum_b / 1000000.0;
  // The mean distance is in kilometres and sum_r in metres. With the first row alone at Mp = 0,
  // 385000.56 - 20905.355 gives 364095.205 km, then metres.
  out.distance_m = (385000.56 + sum_r / 1000.0) * 1000.0;
  return out;
}

// Both rotations keep length, so the unit direction is turned first and scaled by the distance
// last.
Vec3d lunar_position(double t) {
  const LunarEcliptic moon = lunar_ecliptic(t);
  const double cb = cosd(moon.latitude_deg);
  const Vec3d ecliptic = {cb * cosd(moon.longitude_deg), cb * sind(moon.longitude_deg), sind(moon.latitude_deg)};
  const Vec3d g = equatorial_to_galactic(ecliptic_to_equatorial(ecliptic));
  return {g[0] * moon.distance_m, g[1] * moon.distance_m, g[2] * moon.distance_m};
}

}  // namespace orvessa
