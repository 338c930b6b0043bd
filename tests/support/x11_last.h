#pragma once
// SDL's window-system header with Xlib's, for a test that talks to the X
// server. Include it last: Xlib defines macros (None, Status, Bool, Success,
// True, False) that would break the declarations before it; they are undone
// here, so code after it spells Xlib's values out.
#include <SDL.h>
#include <SDL_syswm.h>
#undef None
#undef Status
#undef Bool
#undef Success
#undef True
#undef False
