#pragma once
// The redraw driver: one frame of the application, from the frame time, the
// gathered input and the workers' clipboard requests through the frame update
// to the renderer, the screenshot writer, the quit and restart requests and
// the frame-rate limit.
#include <cstdint>
#include <string>

#include "app/app.h"
#include "render/frame.h"
#include "sim/frame_input.h"

namespace orvessa::app {

// The time since `last` in seconds; zero when the clock went back.
double frame_elapsed(Instant last, Instant now);

// The frame time: the time since `last` (zero when the clock went back)
// clamped to 0.0001..0.1 s; exactly 1/30 s while video frames are saved, so
// the video runs at its own pace however slowly it is drawn.
double frame_dt(Instant last, Instant now, bool saving_video);

// This frame's flight input from the held keys and the gathered pointer
// movement. Clears the drag sums; the wheel stays until the interface took it.
FrameInput take_frame_input(App& app);

// The frame record from the simulation state. Takes the one-shot flags (the
// new star and deep-sky lists, the sky camera) and clears them. The lists are
// views of the simulation's lists, valid until it next changes.
render::RenderFrame fill_render_frame(Sim& sim, bool screenshot);

// How long to sleep at the end of a frame that started at `frame_start` so
// frames come no faster than `fps_limit` a second; zero without a limit.
Clock::duration frame_sleep(uint32_t fps_limit, Instant frame_start, Instant now);

// Frames a second while the renderer rests (Renderer::rests): a still
// picture shows no difference, and the shader warm-up or the sky's refresh
// that the picture waits for gets the CPU time.
inline constexpr uint32_t RESTING_FPS = 30;
// The frame limit: the setting's (0: none), at most RESTING_FPS while `resting`.
uint32_t frame_limit(uint32_t setting, bool resting);

// The file an F12 screenshot taken at `unix_seconds` goes to:
// "orvessa-{whole seconds}.png" in the screenshots folder.
platform::Path screenshot_file(double unix_seconds);

// Takes what the screenshot writers reported since the last frame: "Screenshot
// saved: {}" or "Screenshot failed: {}" (logged as "screenshot failed: {}")
// for an F12 screenshot; a video frame goes to its playback, which stops at
// the first that could not be saved.
void take_screenshot_replies(App& app);

// How long the end of the program waits for the pictures still being
// written: a 1920 x 1080 picture is written and flushed in well under a
// second, even on a busy machine.
inline constexpr Clock::duration SCREENSHOT_WRITE_GRACE = std::chrono::seconds(2);

// Waits, taking their answers, until no screenshot or video writer is still
// at work, or `bound` has passed (logged). Whether all have ended. For the
// end of the program, whose end would stop a detached writer half-way.
bool finish_screenshot_writes(App& app, Clock::duration bound);

// A view that has not moved for this long counts as still: its scene is
// drawn whole on a device that draws a moving one smaller.
inline constexpr double STILL_AFTER_S = 0.3;

// Follows the view after this frame's update: whether it has been still for
// STILL_AFTER_S at `now`. A frame whose view moved is never still.
bool follow_stillness(App& app, Instant now);

// The frame. Does nothing beyond gathering the input and answering the
// workers' clipboard requests until the renderer exists.
void handle_redraw(App& app, Shell& shell);

}  // namespace orvessa::app
