#include "sim/ui_actions.h"

namespace orvessa {

void apply_ui_actions(Sim& /*sim*/, std::span<const UiAction> /*actions*/) {}

}  // namespace orvessa
