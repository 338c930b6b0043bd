#include "sim/object_info.h"

namespace orvessa {

std::vector<TextLine> object_info_text(const Sim& /*sim*/, const Target& /*target*/) { return {}; }

}  // namespace orvessa
