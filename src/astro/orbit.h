#pragma once
// Moving and turning the bodies of a planetary system: each body's position
// relative to its parent by its motion model, positions relative to the root,
// and the body-fixed axes from its rotation model. t is seconds since J2000.
#include <span>
#include <vector>

#include "astro/body.h"

namespace orvessa {

// The distance the L2 motion pushes a body beyond its Kepler position.
inline constexpr double L2_EXTRA_DISTANCE_M = 1.5e9;

// Newton on Kepler's equation stops when a step is this small, or after
// KEPLER_MAX_STEPS steps.
inline constexpr double KEPLER_TOLERANCE = 1e-13;
inline constexpr int KEPLER_MAX_STEPS = 30;

// The eccentric anomaly E with E - e sin E = M.
double solve_kepler(double eccentricity, double mean_anomaly);

// The position on an orbit relative to its focus for mean anomaly M (radians).
Vec3d kepler_position(const OrbitElements& orbit, double mean_anomaly);

// The same for the eccentric anomaly E (radians), which needs no solving.
Vec3d orbit_point(const OrbitElements& orbit, double eccentric_anomaly);

// A body's position relative to its parent, metres in galactic axes.
Vec3d orbit_position(const BodyRecord& body, double t);

// Every body's position relative to the root (parents come before children).
std::vector<Vec3d> system_body_positions(std::span<const BodyRecord> bodies, double t);

// One body's position relative to the root, as `system_body_positions`
// places it, without placing the bodies outside its chain of parents.
Vec3d body_position(std::span<const BodyRecord> bodies, size_t index, double t);

// The body-fixed axes: where longitude 0 points (in the equatorial plane), the
// pole, and their cross product.
struct BodyAxes {
  Vec3d zero_longitude{};
  Vec3d pole{};
  Vec3d third{};  // zero_longitude x pole
};

BodyAxes body_orientation(const BodyRecord& body, double t);

}  // namespace orvessa
