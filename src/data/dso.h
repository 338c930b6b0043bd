#pragma once
// Galaxies, star clusters and nebulae of the data pack (dso.json), placed and
// oriented once at load, and their deep-sky sprites.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "astro/galactic_axes.h"
#include "base/result.h"
#include "platform/paths.h"
#include "render/gpu_records.h"

namespace orvessa {

// Kind codes: 0 spiral, 1 elliptical, 2 irregular galaxy, 3 open cluster (no
// sprite), 4 globular cluster, 5 emission, 6 reflection, 7 planetary nebula,
// 8 supernova remnant.
inline constexpr std::array<std::string_view, 9> DSO_KIND_NAMES = {
    "Spiral galaxy",     "Elliptical galaxy", "Irregular galaxy",  "Open star cluster", "Globular star cluster",
    "Emission nebula",   "Reflection nebula", "Planetary nebula",  "Supernova remnant"};
// The caption of a kind code; "Deep-sky object" for codes without one.
std::string_view dso_kind_name(uint8_t kind);

// All vectors on the galaxy axes.
struct DsoObject {
  std::vector<std::string> names;  // the first is the display name
  std::vector<std::string> name_keys;  // search key per name, made at load (empty for objects made otherwise)
  std::string morphology;          // such as "SBb"
  Vec3d position{};                // galactocentric light-years
  double distance = 0;             // from the Sun, light-years
  double radius = 0;               // physical semi-major axis, light-years
  double axis_ratio = 1;           // minor / major, 0.05 to 1
  double magnitude = 12;           // visual
  Vec3d major_axis_dir{};          // unit, on the sky
  Vec3d minor_axis_dir{};          // unit, on the sky
  Vec3d direction{};               // unit, from the Sun toward the object
  double major_arcmin = 1;         // apparent major axis
  uint8_t kind = 0;
};

struct DsoCatalogue {
  std::vector<DsoObject> objects;  // referred to by index
  // Records of the file left out because a number in them is not finite or
  // lies far outside what any deep-sky object has (DSO_RECORD_BOUNDS).
  size_t left_out = 0;

  size_t size() const { return objects.size(); }
};

// What the numbers of a dso.json record may be. The catalogue's objects lie
// within a few billion light-years, the largest spans about 11 degrees of sky
// (the Large Magellanic Cloud) and the brightest has magnitude near 0; a
// number far beyond these is damage, and drawn such an object would cover
// the sky or glare over the whole screen. Angles are degrees, axes
// arcminutes.
struct DsoRecordBounds {
  double max_distance_ly = 1e11;  // beyond the observable universe
  double max_axis_arcmin = 3600;  // 60 degrees
  double max_right_ascension = 720;
  double max_declination = 90;
  double max_position_angle = 720;
  double min_magnitude = -15;
  double max_magnitude = 40;
};
inline constexpr DsoRecordBounds DSO_RECORD_BOUNDS{};

// Reads <folder>/dso.json. Errors: "dso.json: {system text}", the JSON reader's
// "{} at line {} column {}", "no objects". A record with a number that is not
// finite or lies outside DSO_RECORD_BOUNDS is left out and counted.
Result<DsoCatalogue> load_dso_catalogue(const platform::Path& folder);
Result<DsoCatalogue> decode_dso_catalogue(std::string_view text);

// One sprite per object whose kind is not 3, in catalogue order.
std::vector<render::Inst> galaxy_instances(const DsoCatalogue& catalogue);

}  // namespace orvessa
