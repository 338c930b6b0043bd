#pragma once
// Resolving stored stars into StarRecords, and star colours from temperature.
#include <array>
#include <cstdint>

#include "astro/builtin_stars.h"
#include "astro/star_record.h"
#include "data/exoplanets.h"
#include "data/star_catalogue.h"

namespace orvessa {

using Rgb = std::array<float, 3>;

inline constexpr size_t STAR_COLOUR_TABLE_SIZE = 512;
inline constexpr double STAR_COLOUR_LN_MIN = 6.907755278982137;    // ln 1000 K
inline constexpr double STAR_COLOUR_LN_RANGE = 4.094344562222101;  // ln 60

// The perceived colour of a black body: linear RGB, brightest channel 1.
Rgb blackbody_color(double temperature_k);

// 512 black-body colours from 1000 K to 60000 K at equal steps of ln T, built
// once by the first caller (any thread) and never changed.
const std::array<Rgb, STAR_COLOUR_TABLE_SIZE>& STAR_COLOUR_TABLE();
void build_star_colour_table(std::array<Rgb, STAR_COLOUR_TABLE_SIZE>& table);

// A colour interpolated from the table.
Rgb star_colour(double temperature_k);

// A catalogue star (index below the star count) as a resolved star. Its
// luminosity comes from its absolute magnitude and a bolometric correction for
// its temperature and class; its mass and radius are the exoplanet
// catalogue's (`hosts`, when given) where that lists the star with them.
StarRecord star_physics(const StarCatalogue& catalogue, uint32_t index, const ExoplanetCatalogue* hosts = nullptr);

// A row of the built-in star table as a resolved star.
StarRecord place_star(const BuiltinStar& row, uint16_t row_index);

}  // namespace orvessa
