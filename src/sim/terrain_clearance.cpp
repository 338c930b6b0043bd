#include "sim/terrain_clearance.h"

namespace orvessa {

void apply_terrain_clearance(Sim& /*sim*/) {}

}  // namespace orvessa
