#pragma once
// The single-press keys: one key, one numbered command, run at once. Keys
// that are held rather than pressed (flying and rolling) are read every frame
// by the redraw driver instead.
#include <optional>

#include "app/keys.h"
#include "sim/command.h"

namespace orvessa::app {

struct App;

// The command of a pressed key; `ctrl` matters only for KeyF and F8.
std::optional<Command> command_for_key(Key key, bool ctrl);

// Runs the command of `key` (with the App's Control state), if it has one.
// Repeats and text focus are the caller's concern.
void key_to_command(App& app, Key key);

}  // namespace orvessa::app
