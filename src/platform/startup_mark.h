#pragma once
#include <cstdint>
#include <string_view>

namespace orvessa::platform {

// Logs "startup +{} ms: {}" (info, orvessa::platform) with the whole
// milliseconds since the first call, which fixes the start instant once.
void startup_mark(std::string_view label);

// The text of one mark, for tests.
std::string startup_mark_text(uint64_t elapsed_ms, std::string_view label);

}  // namespace orvessa::platform
