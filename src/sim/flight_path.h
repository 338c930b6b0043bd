#pragma once
// The flight path: recording the camera 30 times a second, playing it back,
// and saving one image per playback frame for a video. The images are
// written by the redraw driver's writer threads, which answer through
// `video_frame_done`; at most VIDEO_WRITERS_MAX images are on their way at
// once, and the message that all were saved waits for the last answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"
#include "sim/sim.h"

namespace orvessa {

inline constexpr double FLIGHT_SAMPLES_PER_SECOND = 30.0;

// Images handed to writers and not yet answered. While this many are out the
// playback holds still, so a slow disk cannot pile up images in memory.
inline constexpr uint32_t VIDEO_WRITERS_MAX = 4;

// Appends the current orientation, camera and simulation time to the path.
void take_flight_sample(Sim& sim);

// Starts playing the recorded path from its beginning, saving its frames into
// `video_folder` when `save_video` (the folder exists already).
void start_playback(Sim& sim, bool save_video, platform::Path video_folder);

// Ends a playback at once, without its end message; answers still due for
// its images are ignored.
void stop_playback(Sim& sim);

// The per-frame step, after the tour step: recording appends samples,
// playback moves the camera along the path and asks for this frame's video
// image through `video_frame_path`.
void flight_path_step(Sim& sim, double dt);

// Why a video image is missing when the window drew no frame for it.
inline constexpr std::string_view VIDEO_FRAME_NOT_DRAWN = "the frame could not be drawn";

// The redraw driver's answer for one video image of playback `session`:
// written (no failure), or why not (the write failed, or the frame could not
// be drawn). The first reason goes into the end message.
void video_frame_done(Sim& sim, uint64_t session, const std::optional<std::string>& failure);

}  // namespace orvessa
