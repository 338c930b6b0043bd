/*
 * Routes the Wayland client library's messages into the program's log: a one-time set-up loads the
 * library and installs a handler that formats each message into one debug record.
 */
#include "platform/wayland_messages.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "base/log.h"
#include "platform/dynamic_library.h"

namespace orvessa::platform {

namespace {

using WaylandLogFunction = void (*)(const char* format, va_list args);
using SetHandler = void (*)(WaylandLogFunction handler);

void to_log(const char* format, va_list args) {
  char text[512];
  const int n = std::vsnprintf(text, sizeof text, format, args);
  if (n < 0) return;
  // vsnprintf returns the untruncated length: for a 600-byte message n is 600 while text holds 511
  // bytes and the terminator, so the view stops at 511.
  std::string_view line(text, std::min(static_cast<size_t>(n), sizeof text - 1));
  while (line.ends_with('\n')) line.remove_suffix(1);
  log::debug("orvessa::platform", "Wayland client library (not used for the program's windows): {}", line);
}

}  // namespace

void take_wayland_client_messages() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept loaded for good: the handler must stay in place for the layer.
    static Result<DynamicLibrary>& library = *new Result<DynamicLibrary>(DynamicLibrary::open("libwayland-client.so.0"));
    if (!library.ok()) return;
    // Without this symbol the library stays loaded, its handler unchanged.
    if (auto set = reinterpret_cast<SetHandler>(library->symbol("wl_log_set_handler_client"))) set(to_log);
  });
}

}  // namespace orvessa::platform
