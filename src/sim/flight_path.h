#pragma once
// The flight path: recording the camera 30 times a second, playing it back,
// and saving one image per playback frame for a video. The images are
// written by the redraw driver's writer threads, which answer through
// `video_frame_done`; at most VIDEO_WRITERS_MAX images are on their way at
// once, so they can reach the disk out of order. The first image that cannot
// be saved stops the save, and the images after it that were written anyway
// are removed again (`VideoFrames`): the folder always holds frame_00001 up
// to the last image kept, without a gap. The message that ends a save
// (finished, stopped or failed) gives that count, once the images before the
// end have been answered.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/create_new_file.h"
#include "platform/paths.h"
#include "sim/sim.h"

namespace orvessa {

inline constexpr double FLIGHT_SAMPLES_PER_SECOND = 30.0;

// Images handed to writers and not yet answered. While this many are out the
// playback holds still, so a slow disk cannot pile up images in memory.
inline constexpr uint32_t VIDEO_WRITERS_MAX = 4;

// Appends the current orientation, camera and simulation time to the path.
void take_flight_sample(Sim& sim);

// The file of video image `number` (from 1) in `folder`: "frame_{:05}.png".
platform::Path video_frame_file(const platform::Path& folder, uint32_t number);

// The images of one video save that are on disk, shared by the simulation and
// the writer threads of that save (which may outlive the save). Whatever
// order the writers finish in, the folder ends with a run from frame_00001 and
// no image after one that failed: an image written after an earlier one
// failed is removed by its own writer, one written before is removed by the
// failure. Only the very file a writer made is removed, inside the folder
// itself: a link, a FIFO, a folder or another file put at its name later,
// or a link put in the folder's place, stays.
class VideoFrames {
 public:
  explicit VideoFrames(platform::Path folder) : folder_(std::move(folder)) {}

  // Image `number` is on disk under its name, as the file `written` (its
  // writer's own, not what the name holds by now). False when an earlier
  // image has failed: the file has been removed again.
  bool keep(uint32_t number, platform::FileIdentity written);
  // Image `number` could not be saved (or drawn), for `reason`: the images
  // after it that are on disk are removed. The earliest failure counts; a
  // repeat does nothing.
  void fail(uint32_t number, const std::string& reason);

  struct Count {
    uint32_t kept = 0;          // frame_00001 up to this one are on disk
    uint32_t first_failed = 0;  // the earliest image that could not be saved; 0: none
    std::string failure;        // why it could not be saved
  };
  Count count() const;

 private:
  // A written image and the file its writer made (an unknown one is never removed).
  struct Written {
    uint32_t number = 0;
    platform::FileIdentity file;
  };
  void remove(const Written& image) const;

  const platform::Path folder_;
  // Guards the two below; taken by the writer threads of the save and by the
  // main thread.
  mutable std::mutex mutex_;
  Count count_;
  // Written images past count_.kept + 1, waiting for an earlier one: few, as
  // at most VIDEO_WRITERS_MAX are on their way.
  std::vector<Written> ahead_;
};

// Starts playing the recorded path from its beginning, saving its frames into
// `video_folder` when `save_video`: a folder made for this save, which is
// removed again when no image reaches it.
void start_playback(Sim& sim, bool save_video, platform::Path video_folder);

// Ends a playback at once. A video save says how many frames it saved
// ("Video stopped - {} saved in {folder's name}") once the images before the
// stop have been answered; a playback without video shows nothing here.
void stop_playback(Sim& sim);

// The per-frame step, after the tour step: recording appends samples,
// playback moves the camera along the path and asks for this frame's video
// image through `video_frame_path`.
void flight_path_step(Sim& sim, double dt);

// Why a video image is missing when the window drew no frame for it.
inline constexpr std::string_view VIDEO_FRAME_NOT_DRAWN = "the frame could not be drawn";

// What became of one video image.
enum class VideoFrameOutcome : uint8_t {
  Kept,     // on disk
  Failed,   // not saved: the write failed, or the frame could not be drawn
  Removed,  // written, then removed again because an earlier image failed
};

// The redraw driver's answer for video image `number` of playback `session`,
// with the reason when it failed. The first failure stops the save at once,
// logs one line and says so at once, "Video stopped: {reason}"; once the
// images before the earliest failed one have been answered the message gives
// the count, "Video stopped: {reason} - {n} frames saved in {folder's name}"
// (10 s), short enough for the smallest window.
void video_frame_done(Sim& sim, uint64_t session, uint32_t number, VideoFrameOutcome outcome,
                      const std::string& failure = {});

}  // namespace orvessa
