#include "ui/search_window.h"

namespace orvessa {

void draw_search_window(Sim& /*sim*/, UiContext& /*ctx*/, float /*W*/, float /*H*/) {}

}  // namespace orvessa
