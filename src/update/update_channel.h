#pragma once
// Where updates come from, as the Esc menu names it.
#include <string>

namespace orvessa {

// The release feed's address without "https://" and its last "/latest.json";
// "(not configured)" while the build names no update host, as this one does.
std::string update_channel();

}  // namespace orvessa
