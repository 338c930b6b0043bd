#include "sim/tours.h"

namespace orvessa {

void tour_step(Sim& /*sim*/, double /*dt*/) {}
void flight_path_step(Sim& /*sim*/, double /*dt*/) {}

}  // namespace orvessa
