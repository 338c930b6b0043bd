#include "sim/achievement_triggers.h"

namespace orvessa {

void check_leaving_galaxy(Sim& /*sim*/) {}

}  // namespace orvessa
