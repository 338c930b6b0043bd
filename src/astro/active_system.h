#pragma once
// Making a star's planetary system the active one.
#include "astro/body.h"

namespace orvessa {

// The star's system (`build_exoplanet_system`) ready to be entered: one zero
// position per body until the next body-position step places them, each
// body's terrain entry, the star's identity as host and its position as the
// system's origin. Never fails.
StarSystem instantiate_system(const StarRecord& star);

}  // namespace orvessa
