/*
 * Picks a body's reference composition by exact name from ATMOSPHERE_REFERENCES, then turns its
 * species into a schematic transmission curve. The two steps meet in the molecule strings: a
 * species absorbs only where its string equals that of an entry in MOLECULAR_BANDS. Nothing is
 * kept between calls.
 */
#include "science/atmosphere_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace orvessa {

namespace {
constexpr double BAND_DEPTH = 0.45;  // the same for every band: no abundances are implied
}  // namespace

AtmosphereReference atmosphere_reference(std::string_view body_name, bool in_solar_system) {
  AtmosphereReference r;
  r.body = std::string(body_name);
  if (!in_solar_system) return r;
  for (const AtmosphereEntry& e : ATMOSPHERE_REFERENCES) {
    if (e.name != body_name) continue;
    r.provenance = "Literature reference";
    r.summary = e.summary;
    r.species = e.species;
    r.sources = e.sources;
    // The same flag picks the note and goes into the record. build_synthetic_spectrum does not
    // read it, and would draw a curve for an exosphere too.
    r.note = e.synthetic_supported ? SYNTHETIC_NOTE : EXOSPHERE_NOTE;
    r.synthetic_supported = e.synthetic_supported;
    break;
  }
  return r;
}

Spectrum build_synthetic_spectrum(const AtmosphereReference& reference, std::string_view body_name) {
  std::vector<const MolecularBand*> bands;
  for (const MolecularBand& band : MOLECULAR_BANDS) {
    const bool listed = std::any_of(reference.species.begin(), reference.species.end(),
                                    [&](const AtmosphereSpecies& s) { return s.molecule == band.molecule; });
    if (listed) bands.push_back(&band);
  }

  Spectrum s;
  s.target = std::string(body_name);
  s.source = fmt::format(
      "Schematic Gaussian molecular band regions (see {}); arbitrary equal strengths, not a HITRAN calculation. No "
      "radiative transfer, cross sections, clouds, scattering, instrument model or abundance retrieval.",
      HITRAN_URL);
  s.origin = SpectrumOrigin::Illustrative;
  s.quantity = SpectrumQuantity::Transmission;
  s.samples.reserve(SYNTHETIC_SAMPLES);
  for (size_t i = 0; i < SYNTHETIC_SAMPLES; ++i) {
    // In this order (times 15.5, over 999, plus 0.5), so the ends are exactly 0.5 and 16.0.
    const double lambda = static_cast<double>(i) * 15.5 / 999.0 + 0.5;
    double tau = 0.0;
    for (const MolecularBand* band : bands) {
      const double x = (lambda - band->centre_um) / band->width_um;
      // Depths add before the exponential, so overlapping bands multiply their transmissions.
      // Venus lists CO2 and H2O, both with a band centred at 2.7: tau there is 0.9 and the
      // transmission about 0.41, against about 0.64 for one band alone.
      tau += BAND_DEPTH * std::exp(-0.5 * x * x);
    }
    s.samples.push_back(SpectrumSample{std::nullopt, lambda, bands.empty() ? 1.0 : std::exp(-tau)});
  }
  return s;
}

}  // namespace orvessa
