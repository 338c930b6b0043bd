#pragma once
// The galaxy cube's refresh as render_frame runs it: which camera a refresh
// draws from and when a newer one replaces it, and who draws the bands: the
// frame itself (a GPU draws a band with the frame; a device that renders on
// the CPU after the frame is presented, timed) or, for a window on a device
// that renders on the CPU, a sky worker beside the frames, whose rows the
// frames write into the next cube. There the frames draw the refresh's small
// sky themselves, at their own priority, so that a new place's sky shows
// within seconds of the arrival on a busy machine too.
#include <optional>

#include "render/frame.h"
#include "render/galaxy_cube.h"
#include "render/sky_worker.h"

namespace orvessa::render {

struct Renderer;

// Takes the frame's sky camera: a restart adopts it at once, a move once
// the running refresh is done. Where bands are measured, or a sky worker
// draws them, a refresh takes many seconds, and finishing one for a place
// the camera has left would keep the sky of that place on screen for the
// length of two: a move is adopted at once there too (the shown sky stays
// until the new one, or the worker's small one, is whole).
void take_sky_camera(Renderer& renderer, const RenderFrame& frame);

// What the running refresh draws: its camera and brightness, the applied
// steps and distant-galaxy setting, and whether real galaxies are shown.
SkyDrawing refresh_drawing(const Renderer& renderer);

// With a sky worker: hands it the running refresh (once the galaxy's
// pipeline is compiled) and writes the rows it has drawn since into the
// next cube, showing it as soon as it is whole. A worker that failed is
// dropped, and the frames draw measured bands from then on.
void advance_sky_worker(Renderer& renderer);

// Rows a sky worker drew: rows of the running refresh are written into the
// next cube, in order, face after face; the cube is shown once they make it
// whole. Rows of an older refresh, and rows that do not fit, are dropped.
void take_sky_rows(Renderer& renderer, const SkyRows& rows);

// Without one, on a device that renders on the CPU: one band drawn after
// the frame is presented, alone, and timed from the moment the queue has
// finished the frames before it to its own end, which sizes the next band.
void draw_timed_band(Renderer& renderer);

// A refresh replaced within this many frames (every frame of a trip, which
// moves the camera far each frame) has no small sky drawn: its bands would
// only slow the trip's frames.
inline constexpr uint64_t SMALL_SKY_AFTER_FRAMES = 3;

// The ray-march steps of a small sky's texel, at most: the lowest quality
// setting's. The small sky is a stand-in for seconds; at the usual 128 steps,
// a band after each frame, a first start's took 16 s on two CPUs of a busy
// machine.
inline constexpr float SMALL_SKY_STEPS = 48.0f;

// With a sky worker, from SMALL_SKY_AFTER_FRAMES frames after the running
// refresh began: one band of its small cube (coarse_cube_size, at most
// SMALL_SKY_STEPS) drawn after the frame is presented, timed and sized as
// draw_timed_band's, in the frames' device and at their priority, until the
// small cube is whole; then it is shown, unless the worker's whole cube
// came first.
void draw_small_sky_band(Renderer& renderer);

}  // namespace orvessa::render
