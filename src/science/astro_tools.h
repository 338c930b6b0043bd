#pragma once
// The compute functions of the twenty general astronomy tools. Each takes the
// input values in display units and registry order, already counted and
// range-checked by run_validated_tool, and does its own unit conversions.
#include <span>

#include "base/result.h"
#include "science/calculator.h"

namespace orvessa {

// Refuses a Newtonian result unless the distance (m) exceeds 100
// Schwarzschild radii of the gravitational parameter mu = G x mass (m^3/s^2).
Status newtonian_guard(double distance_m, double mu);

// Orbits and planetary bodies.
Result<CalcOutput> surface_gravity_tool(std::span<const double> x);
Result<CalcOutput> orbit_tool(std::span<const double> x);
Result<CalcOutput> circular_orbit_tool(std::span<const double> x);
Result<CalcOutput> vis_viva_tool(std::span<const double> x);
Result<CalcOutput> hohmann_transfer_tool(std::span<const double> x);
Result<CalcOutput> hill_radius_tool(std::span<const double> x);
Result<CalcOutput> roche_limit_tool(std::span<const double> x);
Result<CalcOutput> equilibrium_temperature_tool(std::span<const double> x);

// Light, photometry and instruments.
Result<CalcOutput> luminosity_tool(std::span<const double> x);
Result<CalcOutput> transit_tool(std::span<const double> x);
Result<CalcOutput> radial_velocity_tool(std::span<const double> x);
Result<CalcOutput> parallax_distance_tool(std::span<const double> x);
Result<CalcOutput> photometric_distance_tool(std::span<const double> x);
Result<CalcOutput> magnitude_difference_tool(std::span<const double> x);
Result<CalcOutput> angular_size_tool(std::span<const double> x);
Result<CalcOutput> telescope_tool(std::span<const double> x);

// Sample i (0 to 240) of the idealised central transit: transit duration T (s),
// period P (s), orbital radius a, stellar and planet radii (m), appended to the plot.
struct TransitGeometry {
  double duration_s;
  double period_s;
  double orbit_m;
  double star_radius_m;
  double planet_radius_m;
};
void transit_light_curve(const TransitGeometry& g, int i, CalcPlot& plot);

// Relativity, distances and black holes.
Result<CalcOutput> black_hole_tool(std::span<const double> x);
Result<CalcOutput> light_travel_tool(std::span<const double> x);
Result<CalcOutput> relativistic_coast_tool(std::span<const double> x);
Result<CalcOutput> doppler_tool(std::span<const double> x);

}  // namespace orvessa
