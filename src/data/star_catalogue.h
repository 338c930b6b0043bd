#pragma once
// The real star catalogue of a data pack (stars.bin and names.bin), loaded
// once and shared read-only. A structure of lists, one per quantity; all
// names share one text buffer.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "astro/builtin_stars.h"
#include "astro/galactic_axes.h"
#include "base/large_list.h"
#include "base/result.h"
#include "platform/paths.h"

namespace orvessa {

// Per built-in row, the catalogue star that stands for it (builtin_stand_ins.h).
inline constexpr uint32_t NO_STAND_IN = UINT32_MAX;
using BuiltinStandIns = std::array<uint32_t, BUILTIN_STAR_COUNT>;

struct StarCatalogue {
  // One element per star, indexed by star index (record order of stars.bin).
  LargeList<std::array<float, 3>> positions;  // Sun-centred light-years on the galaxy axes
  LargeList<float> luminosities;              // visual, solar units
  LargeList<uint16_t> temperatures;           // kelvin, as stored
  LargeList<int16_t> abs_magnitudes;          // thousandths of a magnitude
  LargeList<uint8_t> classes;                 // 0 dwarf, 1 giant, 2 supergiant, 3 white dwarf
  LargeList<uint8_t> flags;                   // bits 1-2: may get a label; bit 3: from the exoplanet catalogue
  LargeList<std::array<uint16_t, 3>> tycho_ids;

  // Names: entry n owns names name_first[n] .. name_first[n + 1]; name j is
  // name_text[name_offsets[j] .. name_offsets[j + 1]]. Empty without names.bin.
  LargeList<uint32_t> name_stars;    // star index per entry, ascending
  LargeList<uint32_t> name_first;    // per entry, plus one end value
  LargeList<uint32_t> name_offsets;  // per name, plus one end value
  LargeList<uint32_t> name_owners;   // star index per name
  std::string name_text;
  std::vector<std::string> name_keys;  // search key per name

  // Records left out, ascending: numbers that are not finite or lie far
  // outside what any star has (STAR_RECORD_BOUNDS). Each keeps its index, so
  // that names.bin and exoplanets.json still name the right stars, but is no
  // star: its position is not a number, so that no distance test takes it,
  // its luminosity is 0, and it has no names, Tycho-2 number or planets.
  std::vector<uint32_t> left_out;

  // The star that stands for each built-in row the catalogue holds, NO_STAND_IN for none.
  BuiltinStandIns builtin_stand_ins = [] {
    BuiltinStandIns none;
    none.fill(NO_STAND_IN);
    return none;
  }();

  size_t star_count() const { return positions.size(); }
  bool is_left_out(uint32_t index) const;
};

// What a record of stars.bin may hold. The catalogue's stars lie within a few
// hundred thousand light-years of the Sun (stars without a parallax sit at
// its 100,000 parsecs), and the brightest known have absolute magnitudes near
// -10 and the faintest near +20; a record far beyond either is damage (the
// field's extremes, ±32.767, are what a lost value reads as), and drawn it
// would be a glare over the whole screen.
struct StarRecordBounds {
  double max_distance_ly = 1e6;
  double min_magnitude = -15.0;
  double max_magnitude = 25.0;
};
inline constexpr StarRecordBounds STAR_RECORD_BOUNDS{};

// The stored Sun-centred position, galactocentric: (x, y + 65, z + 26000).
inline Vec3d star_galactic_position(std::span<const std::array<float, 3>> positions, uint32_t index) {
  const auto& p = positions[index];
  return {static_cast<double>(p[0]), static_cast<double>(p[1]) + SUN_POSITION_LY[1],
          static_cast<double>(p[2]) + SUN_POSITION_LY[2]};
}

// The distance from the Sun in light-years: the length of the stored position.
inline double star_distance_from_sun_ly(std::span<const std::array<float, 3>> positions, uint32_t index) {
  const auto& p = positions[index];
  const double x = p[0], y = p[1], z = p[2];
  return std::sqrt(x * x + y * y + z * z);
}

// Reads <folder>/stars.bin (required) and <folder>/names.bin (optional).
// Errors: "stars.bin: {system text}", "stars.bin: not a star catalogue",
// "stars.bin: unsupported or truncated". A missing or foreign names.bin only
// leaves the catalogue without names; names of star indices at or beyond the
// star count, or of records left out, are dropped.
Result<StarCatalogue> load_star_catalogue(const platform::Path& folder);

// The same from the two files' bytes (names empty when there is no names.bin).
Result<StarCatalogue> decode_star_catalogue(std::string_view stars_bin, std::string_view names_bin);

// The first name of the star, else "TYC a-b-c" when it has a Tycho-2 number,
// else "Star {index}".
std::string star_display_name(const StarCatalogue& catalogue, uint32_t index);

// Every name of the star in file order, then its Tycho-2 designation when it has one.
std::vector<std::string> star_names(const StarCatalogue& catalogue, uint32_t index);

// Name j (below name_offsets.size() - 1), a view into name_text.
std::string_view star_name_at(const StarCatalogue& catalogue, uint32_t name_index);

// One number field of a typed designation: an optional '+', then only digits, at most 65535.
std::optional<uint16_t> parse_u16_field(std::string_view field);

}  // namespace orvessa
