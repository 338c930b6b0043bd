#pragma once
// The window's images written once while the set-up waits.
//
// The software driver gives an image its memory only when the image is first
// written, and on a virtual machine each page of it then costs 10-20 µs. The
// window keeps three images and a frame writes a fresh one until each has
// been used: the two frames after the first each took some 1,400 pages more
// at 1600 x 900, 25-30 ms on two quiet CPUs and two or three times that on a
// busy host, just as the window showed its first picture. A still view's kept
// picture took as many in the frame that first drew it.
#include <cstdint>

namespace orvessa::render {

struct Renderer;

// How many images the software driver's X11 surface keeps for the frames'
// present mode. A surface with more keeps the rest for its own first frames;
// one with fewer takes an extra black present.
inline constexpr uint32_t WINDOW_IMAGES = 3;

// Clears each of the window surface's images and presents it, the window
// still hidden, and clears the kept picture (made by prepare_still_picture).
// Stops at the first image the surface does not give.
void fill_window_images(Renderer& renderer);

}  // namespace orvessa::render
