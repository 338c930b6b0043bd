#pragma once
// The published tables the Solar System is built from, in their own units
// (converted once when the bodies are built). Row order is body order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "astro/body.h"

namespace orvessa {

// J2000 mean Keplerian elements of the planets (Earth's row is the Earth-Moon
// barycentre's) and their IAU (2015) rotation without periodic terms.
struct PlanetRow {
  std::string_view name;
  double a_au;
  double e;
  double i_deg;
  double mean_longitude_deg;     // L
  double perihelion_longitude_deg;  // varpi
  double node_deg;
  double radius_km;
  double mass_kg;
  double pole_ra_deg;
  double pole_dec_deg;
  double w0_deg;
  double rate_deg_per_day;
  uint8_t surface;
};

struct MoonRow {
  std::string_view name;
  std::string_view parent;  // one of the planet names
  double a_km;
  double e;
  double w_deg;   // argument of periapsis
  double m0_deg;  // mean anomaly at J2000
  double i_deg;
  double node_deg;
  double period_days;
  double radius_km;
  double mass_kg;
  uint8_t surface;
};

// Heliocentric J2000 ecliptic elements.
struct SmallBodyRow {
  std::string_view name;
  std::string_view kind_word;
  double a_au;
  double e;
  double i_deg;
  double node_deg;
  double w_deg;
  double m0_deg;
  double radius_km;
  double mass_kg;
  double rotation_h;
  uint8_t surface;
};

// Heliocentric J2000 ecliptic state at PROBE_EPOCH_S.
struct ProbeRow {
  std::string_view name;
  double x_au, y_au, z_au;
  double vx_au_per_day, vy_au_per_day, vz_au_per_day;
  double mass_kg;
};

// The surface fields of a look, shared by every name in `names` (", " between names).
struct BodyLookRow {
  std::string_view names;
  double relief_m;
  std::array<Rgb, 3> colours;
  float sea_level;
  float cloud_coverage;
  Rgb cloud_colour;
  float city_lights;
  float ice_caps;
  float craters;
};

struct AtmosphereRow {
  std::string_view name;
  Atmosphere atmosphere;
};

struct RingRow {
  std::string_view name;
  Ring ring;
};

inline constexpr size_t PLANET_COUNT = 9;
inline constexpr size_t MOON_COUNT = 40;
inline constexpr size_t SMALL_BODY_COUNT = 25;
inline constexpr size_t PROBE_COUNT = 5;
inline constexpr size_t BODY_LOOK_COUNT = 20;
inline constexpr size_t ATMOSPHERE_COUNT = 8;
inline constexpr size_t RING_COUNT = 2;

extern const std::array<PlanetRow, PLANET_COUNT> PLANETS;
extern const std::array<MoonRow, MOON_COUNT> MOONS;
extern const std::array<SmallBodyRow, SMALL_BODY_COUNT> SMALL_BODIES;
extern const std::array<ProbeRow, PROBE_COUNT> PROBES;
extern const std::array<BodyLookRow, BODY_LOOK_COUNT> BODY_LOOKS;
// Any other name that contains "/" or begins with "Hale-Bopp" (the comets).
extern const BodyLookRow COMET_LOOK;
// Any other name.
extern const BodyLookRow DEFAULT_LOOK;
extern const std::array<AtmosphereRow, ATMOSPHERE_COUNT> ATMOSPHERES;
extern const std::array<RingRow, RING_COUNT> RINGS;
// The look of every spacecraft, whatever its name.
extern const BodyAppearance SPACECRAFT_LOOK;

// 2026-01-01 00:00 UTC, the epoch of the probe states.
inline constexpr double PROBE_EPOCH_S = 820497600.0;

}  // namespace orvessa
