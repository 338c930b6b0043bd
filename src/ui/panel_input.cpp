#include "ui/panel_input.h"

namespace orvessa {

void handle_panel_input(Sim& /*sim*/, uint32_t /*key*/) {}
void handle_text_input(Sim& /*sim*/, std::string_view /*text*/) {}

}  // namespace orvessa
