#pragma once
// The Spectrum tab of the spectroscopy workspace: which spectrum is shown,
// the band-guide switch, what the spectrum is, and the plot of value against
// wavelength with wheel zoom at the pointer, a min/max envelope per two
// pixels, the molecular band guides and the readout of the nearest sample.
#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "science/atmosphere_workspace.h"
#include "ui/draw_list.h"

namespace orvessa {

// One pass of the tab in the content area (pixels) at the window's scale s;
// writes only `show_imported`, `band_guides` and `view`.
void draw_spectrum_tab(SpectroscopyWorkspace& workspace, UiContext& ctx, const UiRect& area, float s);

// The range shown after a wheel delta d (positive zooms in) with the pointer
// at fraction t of the plot's width: the wavelength under the pointer stays
// there unless the range meets an end of the spectrum (lo, hi); never
// narrower than a ten-thousandth of the spectrum (or a few float steps), and
// exactly (lo, hi) once it would be as wide.
std::array<double, 2> zoomed_view(std::array<double, 2> shown, double lo, double hi, double d, double t);

// Decimals of an axis spanning `span`: about three significant digits.
int axis_decimals(double span);
// An axis label: fixed decimals, or "1.23400e-4" for tiny and huge values.
std::string axis_label(double v, int decimals);

// The sample nearest to a wavelength (samples ascending, at least one); the
// lower of two at the same distance.
size_t nearest_sample(std::span<const SpectrumSample> samples, double wavelength_um);

// The hover readout of a sample: wavelength, value and uncertainty.
std::string sample_readout(const SpectrumSample& sample);

}  // namespace orvessa
