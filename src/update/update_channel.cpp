#include "update/update_channel.h"

namespace orvessa {

std::string update_channel() { return "(not configured)"; }

}  // namespace orvessa
