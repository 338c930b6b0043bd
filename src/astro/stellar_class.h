#pragma once
#include <string>

#include "astro/star_record.h"

namespace orvessa {

// The spectral class of a star from its temperature and kind: "G2V", "K3III",
// "B5I", "DA" for a white dwarf, "Black hole", "Neutron star".
std::string spectral_type(double temperature_k, StarKind kind);

}  // namespace orvessa
