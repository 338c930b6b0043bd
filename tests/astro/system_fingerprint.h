/*
 * Writes a record's fields into one string in a fixed order, with the optional orbit, atmosphere,
 * ring and map slot adding text just when they are present. The overload for a system puts the
 * name on the first line and then one line per body in stored order, so two systems with the same
 * bodies in another order differ.
 */
#pragma once
// Every field of a built system as text, floats in hexadecimal, so that two
// systems compare bit for bit and a difference shows where it is.
#include <string>

#include <fmt/format.h>

#include "astro/body.h"

namespace orvessa::test {

inline std::string fingerprint(const BodyRecord& b) {
  std::string out;
  // Hexadecimal keeps the whole value with no decimal rounding, and even 0.0 and -0.0 come out as
  // different text.
  auto num = [&](double v) { fmt::format_to(std::back_inserter(out), "{:a} ", v); };
  auto rgb = [&](const Rgb& c) {
    for (float v : c) num(v);
  };
  // A missing parent becomes -1, which keeps it apart from a parent at index 0.
  fmt::format_to(std::back_inserter(out), "{}|{}|{}|{}|{}|{}|", b.name, b.kind_or_note,
                 b.parent ? int64_t(*b.parent) : -1, static_cast<int>(b.surface), static_cast<int>(b.motion.kind),
                 b.iau_rotation ? "iau" : "spin");
  for (double v : {b.radius_m, b.mass_kg, b.rotation_period_s, b.rotation_phase_rad, b.temperature_k, b.luminosity_w})
    num(v);
  for (double v : b.pole) num(v);
  out += b.tidally_locked ? "locked " : "free ";
  if (b.orbit) {
    const OrbitElements& o = *b.orbit;
    for (double v : {o.semi_major_axis_m, o.eccentricity, o.inclination_rad, o.node_rad, o.periapsis_arg_rad,
                     o.mean_anomaly_rad, o.period_s})
      num(v);
    for (const auto& row : o.frame)
      for (double v : row) num(v);
  }
  const BodyAppearance& a = b.appearance;
  // The casts give the braced list one element type; widening a float to double is exact, so no
  // difference is lost.
  for (double v : {a.relief_m, double(a.seed), double(a.sea_level), double(a.cloud_coverage), double(a.city_lights),
                   double(a.ice_caps), double(a.craters)})
    num(v);
  for (const Rgb& c : a.colours) rgb(c);
  rgb(a.cloud_colour);
  if (a.atmosphere) {
    const Atmosphere& at = *a.atmosphere;
    out += "air ";
    for (double v : {at.top_height_m, at.rayleigh_scale_height_m, at.mie_scale_height_m, double(at.mie_beta)}) num(v);
    rgb(at.rayleigh_beta);
    rgb(at.mie_colour);
  }
  if (a.ring) {
    out += "ring ";
    for (double v : {a.ring->inner_radius_m, a.ring->outer_radius_m, double(a.ring->opacity)}) num(v);
    rgb(a.ring->colour);
  }
  if (a.map_slot) fmt::format_to(std::back_inserter(out), "map {}", *a.map_slot);
  return out;
}

inline std::string fingerprint(const BuiltSystem& s) {
  std::string out = s.name + "\n";
  for (const BodyRecord& b : s.bodies) out += fingerprint(b) + "\n";
  return out;
}

}  // namespace orvessa::test
