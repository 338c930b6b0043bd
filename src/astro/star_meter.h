#pragma once
// The star sprites' brightness scale on the CPU, and a table of how a star
// set's sprites spread over the sky, from which the eye adaptation meters the
// stars on screen.
//
// The scale is the stars shader's twin (star_magnitude, star_intensity,
// sprite_sigma and crowded_sigma there): change both sides at once.
#include <array>
#include <cstdint>
#include <vector>

#include "astro/galactic_axes.h"

namespace orvessa {

// Flux of the magnitude-0 reference (40 solar luminosities at 25 light-years),
// solar luminosities per square light-year.
inline constexpr double REFERENCE_FLUX = 0.064;
// Stars fainter than this magnitude get no sprite.
inline constexpr double MAGNITUDE_LIMIT = 8.0;
// Sprites below this brightness are not drawn.
inline constexpr double MIN_SPRITE_BRIGHTNESS = 0.004;
// star_intensity is this times (10^(0.24 x) - 1) for a star x magnitudes above the limit.
inline constexpr double SPRITE_INTENSITY_SCALE = 0.06;
// The spread of the faintest sprite and the widest one, pixels.
inline constexpr double MIN_SPRITE_SIGMA = 0.6;
inline constexpr double MAX_SPRITE_SIGMA = 8.0;
// Where stars are many, a sprite's spread stays below this fraction of the
// mean spacing of the stars on screen: a crowded field is one of points, not
// of discs covering each other.
inline constexpr double CROWDED_SPACING_FRACTION = 0.4;

// Sprite brightness at sky gain and star brightness 1 for a flux in solar
// luminosities per square light-year: 0.06 (10^(0.24 x) - 1) for a star x
// magnitudes brighter than the limit; 0 at or below the limit.
double star_intensity(double flux);

// Gaussian spread of a sprite of brightness b, pixels: 0.6 for the faintest,
// at most 8.
double sprite_sigma(double brightness);

// The widest spread a sprite may have where `density` stars brighter than the
// limit fall on each steradian and a pixel spans `pixel_angle` radians; no
// less than the faintest sprite's. A density of 0 or less limits nothing.
double crowded_sigma(double density, double pixel_angle);

// The pixels a sprite lights, each counted at most once (white after tone
// mapping): its light 2 pi sigma^2 b while it is dim, and for b above 1 the
// disc where its core is above 1 plus the light around it, 2 pi sigma^2 (1 + ln b).
double sprite_cover(double brightness, double sigma);

// A star set's sprites by direction and brightness, seen from the set's
// centre: a cube of 6 x 8 x 8 direction cells, each counting its stars in
// bands of a quarter decade of star_intensity from 1e-4 up. Stars dimmer than
// that band never show at any star brightness the settings allow.
struct StarMeter {
  static constexpr int EDGE = 8;
  static constexpr int CELLS = 6 * EDGE * EDGE;
  static constexpr int BANDS = 56;
  static constexpr double LOWEST_BAND = 1e-4;  // star_intensity at the lower edge of band 0

  std::vector<uint32_t> counts;  // CELLS x BANDS, cell-major; empty: no star counted
  uint64_t bright_stars = 0;     // stars brighter than the magnitude limit

  // Counts one star at `offset` light-years from the centre with `visual_luminosity`
  // solar luminosities; a star at the centre has no direction and is left out.
  void add(const Vec3d& offset, double visual_luminosity);
  // Adds the counts of another part of the same set.
  void merge(const StarMeter& other);
  // Stars brighter than the limit per steradian.
  double density() const;
};

// The cell of a direction (not necessarily unit length, not zero), and the
// unit direction through the middle of cell `cell` at fractions (u, v) of
// its edge, each in [0, 1].
int star_meter_cell(const Vec3d& direction);
Vec3d star_meter_direction(int cell, double u, double v);
// The solid angle of a cell, steradians.
double star_meter_cell_solid_angle(int cell);

// The representative star_intensity of band k (its geometric middle).
double star_meter_band_intensity(int band);

}  // namespace orvessa
