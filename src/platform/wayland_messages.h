#pragma once
// The Wayland client library's messages, taken into the program's log.
//
// The program draws into X11 windows only, yet the Wayland client library is
// in the process: the Vulkan loader's device-selection layer of Mesa (an
// implicit layer, installed with Mesa's Vulkan drivers) asks a Wayland
// compositor which GPU it draws with, at every adapter query, whether one
// runs or not; Mesa 22's layer tries even when no WAYLAND_DISPLAY is set.
// Without XDG_RUNTIME_DIR no compositor can be reached, and the library says
// so on standard error, "error: XDG_RUNTIME_DIR is invalid or not set in the
// environment.", once for every instance the renderer and its shader warm-up
// open (24 lines a start), which reads like a failure of the program. The
// layer then chooses its adapter by its other rules, as it would anyway.

namespace orvessa::platform {

// From now on the library's client messages are records of the log at debug
// level under orvessa::platform, not lines on standard error. Loads the
// library (and keeps it) when it is installed; does nothing otherwise.
// Idempotent; call before the first GPU instance is made.
void take_wayland_client_messages();

}  // namespace orvessa::platform
