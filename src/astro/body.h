#pragma once
// A planetary system as a flat list of bodies rooted at its star, and the
// records every system builder fills: the Solar System table, generated
// systems and the systems of catalogued exoplanet hosts.
//
// Units: metres, kilograms, seconds and radians unless a field name ends in
// `_deg`; simulation time is seconds since J2000. Vectors are in the galactic
// axes of `galactic_axes.h`.
//
// Invariants: the root (index 0) has no parent, no orbit and Kepler motion;
// every other body's parent has a smaller index, so one pass in list order
// places children after their parents; only the root is luminous.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "astro/galactic_axes.h"
#include "astro/object_id.h"
#include "astro/star_record.h"
#include "astro/vec_math.h"
#include "base/cell_pos.h"

namespace orvessa {

using Rgb = std::array<float, 3>;  // linear RGB

// The body shader's family of looks.
enum class SurfaceKind : uint8_t {
  Star = 0,
  BarrenRock = 1,
  Desert = 2,
  EarthLike = 3,  // seas and biomes
  Habitable = 4,  // seas and biomes (ocean worlds)
  Icy = 5,
  Lava = 6,
  Greenhouse = 7,  // cloud-covered
  GasGiant = 8,
  IceGiant = 9,
  BlackHole = 10,
};

// The class caption of each surface kind, indexed by its value; the object
// information, the search and the atmosphere workspace all show these.
inline constexpr std::array<std::string_view, 11> SURFACE_KIND_NAMES = {
    "Star",      "Barren world",     "Desert world", "Terra (life-bearing)", "Ocean world", "Ice world",
    "Lava world", "Greenhouse world", "Gas giant",    "Ice giant",            "Black hole"};
// The science tools call the same captions the planet classes.
inline constexpr const auto& PLANET_CLASS_NAMES = SURFACE_KIND_NAMES;
inline std::string_view surface_kind_name(SurfaceKind kind) {
  const auto i = static_cast<size_t>(kind);
  return i < SURFACE_KIND_NAMES.size() ? SURFACE_KIND_NAMES[i] : std::string_view("?");
}

// The orbit of a body about its parent.
struct OrbitElements {
  double semi_major_axis_m = 0.0;
  double eccentricity = 0.0;  // 0 <= e < 1
  double inclination_rad = 0.0;
  double node_rad = 0.0;  // longitude of the ascending node, from the reference x axis
  double periapsis_arg_rad = 0.0;
  double mean_anomaly_rad = 0.0;  // at J2000
  double period_s = 0.0;
  // Columns: the reference x axis, reference y axis and reference pole in
  // galactic axes; a point in the reference axes lies at frame x point.
  Mat3d frame{};
};

// An IAU rotation model: pole and rotation angle W of the zero-longitude direction.
struct IauRotation {
  double pole_ra_deg = 0.0;  // north pole, J2000 equatorial
  double pole_dec_deg = 0.0;
  double w0_deg = 0.0;            // W at J2000
  double rate_deg_per_day = 0.0;  // negative for retrograde rotators
};

enum class MotionKind : uint8_t {
  Kepler = 0,  // Kepler orbit from `orbit` (the origin when there is none)
  Lunar = 1,   // the analytic lunar series (the Moon only)
  Line = 2,    // line_origin + line_velocity x (t - line_epoch) (escaping probes)
  L2 = 3,      // the Kepler position pushed 1.5e9 m further out (Sun-Earth L2)
};

struct MotionModel {
  MotionKind kind = MotionKind::Kepler;
  // Line only:
  Vec3d line_origin{};    // metres from the parent
  Vec3d line_velocity{};  // metres per second
  double line_epoch = 0.0;  // seconds since J2000
};

struct Atmosphere {
  double top_height_m = 0.0;  // above the surface
  double rayleigh_scale_height_m = 0.0;
  double mie_scale_height_m = 0.0;
  Rgb rayleigh_beta{};  // per metre at the surface
  float mie_beta = 0.0f;  // per metre at the surface
  Rgb mie_colour{};
};

// A planetary ring, or a black hole's accretion disc; radii from the body's centre.
struct Ring {
  double inner_radius_m = 0.0;
  double outer_radius_m = 0.0;
  float opacity = 0.0f;
  Rgb colour{};
};

// The look of a body for the body shader.
struct BodyAppearance {
  std::optional<Atmosphere> atmosphere;  // none: airless
  std::optional<Ring> ring;
  std::optional<uint32_t> map_slot;  // the data pack's texture entry; none: procedural surface
  double relief_m = 0.0;             // terrain height amplitude; 0: a smooth sphere
  float seed = 0.0f;                 // per-body noise seed
  std::array<Rgb, 3> colours{};      // palette; a star's three are its own colour
  float sea_level = 0.0f;            // 0..1; 0: no sea
  float cloud_coverage = 0.0f;       // 0..1
  Rgb cloud_colour{1.0f, 1.0f, 1.0f};
  float city_lights = 0.0f;  // 0..1, night-side lights
  float ice_caps = 0.0f;     // 0..1, polar caps and sea ice
  float craters = 0.0f;      // 0..1, crater strength
};

struct BodyRecord {
  std::optional<uint64_t> parent;  // none only for the root
  std::optional<OrbitElements> orbit;  // none for the root and for bodies on straight lines
  BodyAppearance appearance;
  std::optional<IauRotation> iau_rotation;  // none: spin by `rotation_period_s`
  MotionModel motion;
  std::string name;
  std::string kind_or_note;  // a body-kind word, a note shown under the name, or empty
  double radius_m = 0.0;
  double mass_kg = 0.0;
  Vec3d pole{0.0, 1.0, 0.0};      // unit north rotation pole
  double rotation_period_s = 0.0;  // sidereal; negative: retrograde; 0: does not spin
  double rotation_phase_rad = 0.0;  // spin angle at J2000 when spinning by period
  double temperature_k = 0.0;  // stars: effective; others: equilibrium or nominal
  double luminosity_w = 0.0;   // the root only
  bool tidally_locked = false;  // zero longitude faces the parent
  SurfaceKind surface = SurfaceKind::BarrenRock;
};

// What terrain sampling near a surface reads of a body.
struct BodyTerrain {
  uint32_t has_terrain = 0;  // 1 when the surface is 1..7 and the relief is above 0
  uint32_t surface = 0;
  float seed = 0.0f;  // seed, sea level and craters only where there is terrain
  float sea_level = 0.0f;
  float craters = 0.0f;
};
static_assert(sizeof(BodyTerrain) == 20);

// Where each planet of a catalogued host's list ended up: entry j is the body
// index of the list's planet j, none for a planet left out for want of both a
// distance and a period. Empty for the Solar System and generated systems.
using CatalogueBodies = std::vector<std::optional<size_t>>;

// The result of every system builder.
struct BuiltSystem {
  std::string name;
  std::vector<BodyRecord> bodies;  // root first
  CatalogueBodies catalogue_bodies;
};

// The active planetary system.
struct StarSystem {
  std::string name;                 // "Sun" for the Solar System
  std::vector<BodyRecord> bodies;   // root first
  std::vector<Vec3d> positions;     // metres from the origin; refreshed every frame
  std::vector<BodyTerrain> terrain;  // derived once when the system is made
  ObjectId host;                    // the host star; the Sun is built-in star 0
  CellPos origin;                   // galactic position of the root
  CatalogueBodies catalogue_bodies;  // as the builder gave it
};

// True exactly for "comet", "asteroid", "spacecraft", "dwarf planet" and
// "near-Earth asteroid" (whole, case-sensitive texts).
bool is_body_kind_word(std::string_view text);

// The root body of a system from its host star, with a pole and a seed the
// generator supplies and the system's name for the star.
BodyRecord star_body(const StarRecord& star, std::string name, const Vec3d& pole, float seed);

// The terrain entry of a body, made once when its system becomes active.
BodyTerrain body_terrain(const BodyRecord& body);

}  // namespace orvessa
