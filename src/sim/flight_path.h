#pragma once
// The flight path: recording the camera 30 times a second, playing it back,
// and saving one image per playback frame for a video. The images are
// written by the redraw driver's writer threads, which answer through
// `video_frame_done`; at most VIDEO_WRITERS_MAX images are on their way at
// once. The first image that cannot be saved stops the save; the message
// that ends a save (finished, stopped or failed) waits for the last answer,
// so the count it gives is the count on disk.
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
// `video_folder` when `save_video`: a folder made for this save, which is
// removed again when no image reaches it.
void start_playback(Sim& sim, bool save_video, platform::Path video_folder);

// Ends a playback at once. A video save says how many frames it saved
// ("Video stopped - {} saved to {}") once the images still being written
// have been answered; a playback without video shows nothing here.
void stop_playback(Sim& sim);

// The per-frame step, after the tour step: recording appends samples,
// playback moves the camera along the path and asks for this frame's video
// image through `video_frame_path`.
void flight_path_step(Sim& sim, double dt);

// Why a video image is missing when the window drew no frame for it.
inline constexpr std::string_view VIDEO_FRAME_NOT_DRAWN = "the frame could not be drawn";

// The redraw driver's answer for one video image of playback `session`:
// written (no failure), or why not (the write failed, or the frame could not
// be drawn). The first failure stops the save at once, logs one line and
// gives its reason to the message, "Video stopped: {reason} while saving to
// {folder} - {n} frames saved" (10 s), shown once the images still being
// written have been answered.
void video_frame_done(Sim& sim, uint64_t session, const std::optional<std::string>& failure);

}  // namespace orvessa
