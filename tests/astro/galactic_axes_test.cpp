// The turns between the J2000 equatorial, ecliptic and galactic frames, held
// against published positions rather than the rotation's own numbers.
#include "astro/galactic_axes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvessa {
namespace {

constexpr double RAD_PER_DEG = 0.017453292519943295;

Vec3d toward(double longitude_deg, double latitude_deg) {
  return equatorial_direction(longitude_deg * RAD_PER_DEG, latitude_deg * RAD_PER_DEG);
}

// The program's galactic axes from galactic longitude and latitude: x along
// minus the IAU galactic Y axis, y to the north galactic pole, z along minus
// the IAU galactic X axis.
Vec3d galactic_toward(double l_deg, double b_deg) {
  const double l = l_deg * RAD_PER_DEG, b = b_deg * RAD_PER_DEG;
  return {-std::cos(b) * std::sin(l), std::sin(b), -std::cos(b) * std::cos(l)};
}

double degrees_apart(const Vec3d& a, const Vec3d& b) {
  const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  return std::acos(std::clamp(c, -1.0, 1.0)) / RAD_PER_DEG;
}

// J2000 right ascension and declination against galactic longitude and
// latitude: two stars (SIMBAD), and the pole and the centre that define the
// galactic frame (IAU, moved to J2000). Each is tested both ways.
TEST(GalacticAxes, PublishedPositionsTurnBothWays) {
  struct Case {
    const char* name;
    double ra, dec, l, b;
  };
  for (const Case& c : {Case{"Sirius", 101.287155, -16.716116, 227.2303, -8.8903},
                        Case{"Vega", 279.234735, 38.783689, 67.4482, 19.2373},
                        Case{"north galactic pole", 192.85948, 27.12825, 0.0, 90.0},
                        Case{"galactic centre", 266.40500, -28.93617, 0.0, 0.0}}) {
    EXPECT_LT(degrees_apart(equatorial_to_galactic(toward(c.ra, c.dec)), galactic_toward(c.l, c.b)), 0.002)
        << c.name;
    EXPECT_LT(degrees_apart(galactic_to_equatorial(galactic_toward(c.l, c.b)), toward(c.ra, c.dec)), 0.002)
        << c.name;
  }
}

// Ecliptic longitude and latitude against right ascension and declination for
// the obliquity of J2000: Pollux as worked in Meeus, Astronomical Algorithms,
// example 13.a, and the ecliptic's north pole at 18h, 90 - 23.4392911 deg.
TEST(GalacticAxes, TheEclipticIsTurnedByTheObliquity) {
  struct Case {
    const char* name;
    double longitude, latitude, ra, dec;
  };
  for (const Case& c : {Case{"Pollux", 113.215630, 6.684170, 116.328942, 28.026183},
                        Case{"ecliptic pole", 0.0, 90.0, 270.0, 66.5607089}}) {
    EXPECT_LT(degrees_apart(ecliptic_to_equatorial(toward(c.longitude, c.latitude)), toward(c.ra, c.dec)), 1e-5)
        << c.name;
  }
}

}  // namespace
}  // namespace orvessa
