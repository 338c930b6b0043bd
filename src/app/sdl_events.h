#pragma once
// The window library's keys and events in the application's own terms.
#include <vector>

#include <SDL.h>

#include "app/app_event.h"
#include "app/keys.h"

namespace orvessa::app {

// The physical key at a scancode: Unidentified for SDL's unknown scancode,
// Other for a key that has no name here.
Key key_from_scancode(SDL_Scancode scancode);

// What the translation remembers between events.
struct SdlTranslation {
  bool ctrl = false;         // the Control state last reported
  float pixel_ratio = 1.0f;  // physical pixels per window coordinate
};

// Appends the application events of one window-library event (none, one, or
// a modifier change followed by the key).
void translate_sdl_event(const SDL_Event& event, SdlTranslation& state, std::vector<AppEvent>& out);

}  // namespace orvessa::app
