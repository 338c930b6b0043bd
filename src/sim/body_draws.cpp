#include "sim/body_draws.h"

namespace orvessa {

void build_body_draws(Sim& /*sim*/) {}

}  // namespace orvessa
