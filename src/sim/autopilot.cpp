#include "sim/autopilot.h"

namespace orvessa {

void fly_autopilot(Sim& /*sim*/, double /*dt*/) {}

}  // namespace orvessa
