#pragma once
// The run functions of COSMOLOGY_TOOLS, each taking the input values in
// display units and input order.
#include <span>

#include "base/result.h"
#include "science/calculator.h"

namespace orvessa {

// The cosmology family's own check: every value present and finite, then
// each within its input's range.
Status validate_cosmology_inputs(std::span<const double> values, std::span<const InputSpec> inputs);

Result<CalcOutput> calc_flrw(std::span<const double> x);
Result<CalcOutput> calc_angular_scale(std::span<const double> x);
Result<CalcOutput> calc_spectral_redshift(std::span<const double> x);
Result<CalcOutput> calc_hubble_law(std::span<const double> x);
Result<CalcOutput> calc_density_budget(std::span<const double> x);
Result<CalcOutput> calc_cmb(std::span<const double> x);

}  // namespace orvessa
