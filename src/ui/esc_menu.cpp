#include "ui/esc_menu.h"

namespace orvessa {

std::vector<UiAction> draw_esc_menu(Sim& /*sim*/, UiContext& /*ctx*/, float /*W*/, float /*H*/) { return {}; }

}  // namespace orvessa
