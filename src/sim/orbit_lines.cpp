#include "sim/orbit_lines.h"

namespace orvessa {

void build_orbit_lines(Sim& /*sim*/) {}

}  // namespace orvessa
