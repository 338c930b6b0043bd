#include "sim/flight_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/folder.h"

namespace orvessa {

namespace {

constexpr double SAMPLE_INTERVAL = 1.0 / FLIGHT_SAMPLES_PER_SECOND;
constexpr double END_MESSAGE_SECONDS = 5.0;
// A save that stopped on its own says why; the message stays long enough
// to read its folder and reason whole.
constexpr double VIDEO_STOPPED_SECONDS = 10.0;
constexpr double END_GRACE = 0.5 * SAMPLE_INTERVAL;

void record(Sim& sim, double dt) {
  sim.flight_sample_timer += dt;
  while (sim.flight_sample_timer >= SAMPLE_INTERVAL) {
    sim.flight_sample_timer -= SAMPLE_INTERVAL;
    // A long frame repeats the same sample: the path keeps 30 a second.
    take_flight_sample(sim);
  }
}

// The camera, orientation and time at `t` seconds into the path.
void show_path_at(Sim& sim, double t) {
  const std::vector<FlightSample>& path = sim.flight_path;
  const size_t n = path.size();
  if (n == 1) {
    sim.camera = path[0].camera;
    sim.orientation = path[0].orientation;
    sim.time = path[0].time;
  } else if (n >= 2) {
    const double f = std::max(FLIGHT_SAMPLES_PER_SECOND * t, 0.0);
    const size_t k = std::min(static_cast<size_t>(f), n - 2);
    const double a = std::clamp(f - static_cast<double>(k), 0.0, 1.0);
    const FlightSample& from = path[k];
    const FlightSample& to = path[k + 1];
    CellPos camera = from.camera;
    add_metres(camera, vscale(position_delta(to.camera, from.camera), a));
    sim.camera = camera;
    sim.orientation = quat_slerp(from.orientation, to.orientation, a);
    sim.time = from.time + a * (to.time - from.time);
  }
  sim.velocity = {};
}

// A folder that no image reached is taken away again. It was made for this
// save by the command that started it; only an empty folder at that name
// goes, and a link put there is never followed.
void remove_if_empty(const platform::Path& folder) {
  const std::string name = folder.filename().string();
  if (name.empty() || name == "." || name == "..") return;
  const platform::FolderResult parent =
      platform::Folder::open(folder.has_parent_path() ? folder.parent_path() : platform::Path("."), true);
  if (!parent.error) (void)parent.folder.remove_folder(name);
}

std::string frames_text(uint32_t n) {
  return n == 0 ? std::string("no frames") : fmt::format("{} frame{}", n, n == 1 ? "" : "s");
}

// Once every image of a save that has ended has been answered: what became
// of it, with the count of images on disk.
void finish_video(Sim& sim) {
  Playback& p = sim.playback;
  if (p.ending == VideoEnd::None || p.frames_written + p.frames_failed < p.frame) return;
  const VideoEnd ending = std::exchange(p.ending, VideoEnd::None);
  const std::string folder = p.video_folder.string();
  if (p.frames_written == 0) remove_if_empty(p.video_folder);
  switch (ending) {
    case VideoEnd::Finished:
      sim.status.show(fmt::format("Saved {} frames (30 fps) to {} - combine them with any video editor or ffmpeg",
                                  p.frame, folder),
                      END_MESSAGE_SECONDS);
      break;
    case VideoEnd::Stopped:
      sim.status.show(p.frames_written == 0
                          ? std::string("Video stopped - no frames saved")
                          : fmt::format("Video stopped - {} saved to {}", frames_text(p.frames_written), folder),
                      END_MESSAGE_SECONDS);
      break;
    case VideoEnd::Failed:
      sim.status.show(fmt::format("Video stopped: {} while saving to {} - {} saved", p.first_failure, folder,
                                  frames_text(p.frames_written)),
                      VIDEO_STOPPED_SECONDS);
      break;
    case VideoEnd::None: break;
  }
}

void play(Sim& sim, double dt) {
  Playback& p = sim.playback;
  const bool saving = p.mode == PlaybackMode::SavingVideo;
  if (saving && p.frame - p.frames_written - p.frames_failed >= VIDEO_WRITERS_MAX) {
    // Every writer is busy: this frame repeats the last one and asks for no
    // image. The step is fixed while saving, so the video does not change.
    show_path_at(sim, p.time);
    return;
  }
  p.time += dt;
  if (saving) {
    ++p.frame;
    sim.video_frame_path = platform::join_path(p.video_folder, fmt::format("frame_{:05}.png", p.frame));
  }
  const size_t n = sim.flight_path.size();
  const double end = static_cast<double>(n > 0 ? n - 1 : 0) / FLIGHT_SAMPLES_PER_SECOND;
  // Summed steps of 1/30 s drift from the exact sample times: 34 steps
  // already pass 34/30. Half a step of grace keeps the frame that lands on the
  // last sample (past the end the pose stays on that sample anyway).
  if (p.time > end + END_GRACE) {
    p.mode = PlaybackMode::Idle;
    if (saving) {
      p.ending = VideoEnd::Finished;
      finish_video(sim);
    } else {
      sim.status.show("Flight path finished", END_MESSAGE_SECONDS);
    }
    return;
  }
  show_path_at(sim, p.time);
}

}  // namespace

void take_flight_sample(Sim& sim) { sim.flight_path.push_back({sim.orientation, sim.camera, sim.time}); }

void start_playback(Sim& sim, bool save_video, platform::Path video_folder) {
  Playback& p = sim.playback;
  p = Playback{save_video ? PlaybackMode::SavingVideo : PlaybackMode::Playing, std::move(video_folder), 0.0, 0,
               p.session + 1, 0, 0, {}, VideoEnd::None};
}

void stop_playback(Sim& sim) {
  Playback& p = sim.playback;
  sim.video_frame_path.reset();
  // An ended save whose last images are still being written keeps its folder
  // for its message.
  if (p.mode == PlaybackMode::Idle) return;
  const bool saving = p.mode == PlaybackMode::SavingVideo;
  p.mode = PlaybackMode::Idle;
  if (!saving) {
    p.video_folder.clear();
    return;
  }
  // The folder is kept for its message, which waits for the images still
  // being written.
  p.ending = VideoEnd::Stopped;
  finish_video(sim);
}

void flight_path_step(Sim& sim, double dt) {
  if (sim.recording) record(sim, dt);
  if (sim.playback.mode != PlaybackMode::Idle) play(sim, dt);
}

void video_frame_done(Sim& sim, uint64_t session, const std::optional<std::string>& failure) {
  Playback& p = sim.playback;
  if (session != p.session || !(p.mode == PlaybackMode::SavingVideo || p.ending != VideoEnd::None)) return;
  if (!failure) {
    ++p.frames_written;
  } else if (p.frames_failed++ == 0) {
    // The first image that cannot be saved ends the save: the images after
    // it would fail alike (a full disk, a folder that cannot be written),
    // and a video with a gap stops there in any editor.
    p.first_failure = *failure;
    p.mode = PlaybackMode::Idle;
    sim.video_frame_path.reset();
    p.ending = VideoEnd::Failed;
    log::warn("orvessa::sim", "video stopped: a frame could not be saved to {}: {}", p.video_folder.string(),
              *failure);
  }
  finish_video(sim);
}

}  // namespace orvessa
