#include "sim/flight_path.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

// "4 frames saved in flight-1700000000": the folder by its name alone, as
// the message that started the save gave its whole path, so the message
// fits the smallest window.
std::string saved_text(const Playback& p, uint32_t kept) {
  if (kept == 0) return "no frames saved";
  return fmt::format("{} saved in {}", frames_text(kept), p.video_folder.filename().string());
}

// What became of a save whose end is known, once the images before that end
// have been answered: the count is then the count on disk. The folder goes
// when no image stayed in it, once every writer has answered.
void finish_video(Sim& sim) {
  Playback& p = sim.playback;
  if (!p.frames_on_disk) return;
  const VideoFrames::Count count = p.frames_on_disk->count();
  const bool all_answered = p.frames_answered >= p.frame;
  // The run on disk reaches the failed image: no answer still to come can
  // change the count.
  const bool settled = p.ending == VideoEnd::Failed ? count.kept + 1 == count.first_failed : all_answered;
  if (p.ending != VideoEnd::None && settled) {
    switch (std::exchange(p.ending, VideoEnd::None)) {
      case VideoEnd::Finished:
        sim.status.show(fmt::format("Saved {} frames (30 fps) to {} - combine them with any video editor or ffmpeg",
                                    count.kept, p.video_folder.string()),
                        END_MESSAGE_SECONDS);
        break;
      case VideoEnd::Stopped:
        sim.status.show("Video stopped - " + saved_text(p, count.kept), END_MESSAGE_SECONDS);
        break;
      case VideoEnd::Failed:
        sim.status.show(fmt::format("Video stopped: {} - {}", count.failure, saved_text(p, count.kept)),
                        VIDEO_STOPPED_SECONDS);
        break;
      case VideoEnd::None: break;
    }
  }
  if (p.mode != PlaybackMode::SavingVideo && all_answered && count.kept == 0 && !p.video_folder.empty())
    remove_if_empty(p.video_folder);
}

// A frame asked for that the redraw driver has not taken yet is not asked
// after all: no answer will come for it.
void drop_pending_frame(Sim& sim) {
  if (std::exchange(sim.video_frame_path, std::nullopt) && sim.playback.frame > 0) --sim.playback.frame;
}

void play(Sim& sim, double dt) {
  Playback& p = sim.playback;
  const bool saving = p.mode == PlaybackMode::SavingVideo;
  if (saving && p.frame - p.frames_answered >= VIDEO_WRITERS_MAX) {
    // Every writer is busy: this frame repeats the last one and asks for no
    // image. The step is fixed while saving, so the video does not change.
    show_path_at(sim, p.time);
    return;
  }
  p.time += dt;
  if (saving) {
    ++p.frame;
    sim.video_frame_path = video_frame_file(p.video_folder, p.frame);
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

platform::Path video_frame_file(const platform::Path& folder, uint32_t number) {
  return platform::join_path(folder, fmt::format("frame_{:05}.png", number));
}

bool VideoFrames::keep(uint32_t number, platform::FileIdentity written) {
  // The file the writer made: what a removal may take away later.
  const Written image{number, written};
  std::lock_guard lock(mutex_);
  if (count_.first_failed != 0 && number > count_.first_failed) {
    remove(image);
    return false;
  }
  // The run from frame_00001 grows through it and through the images written
  // earlier that were waiting for it.
  ahead_.push_back(image);
  for (;;) {
    const auto next = std::find_if(ahead_.begin(), ahead_.end(), [&](const Written& w) {
      return w.number == count_.kept + 1;
    });
    if (next == ahead_.end()) return true;
    ++count_.kept;
    ahead_.erase(next);
  }
}

void VideoFrames::fail(uint32_t number, const std::string& reason) {
  std::lock_guard lock(mutex_);
  if (count_.first_failed != 0 && count_.first_failed <= number) return;
  count_.first_failed = number;
  count_.failure = reason;
  // The images after it were written before its failure was known; the run
  // before it holds none of them.
  std::erase_if(ahead_, [&](const Written& w) {
    if (w.number < number) return false;
    remove(w);
    return true;
  });
}

VideoFrames::Count VideoFrames::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

// An image of ours that must not stay: it lies after one that failed. Only
// while its name in the folder still holds that very file.
void VideoFrames::remove(const Written& image) const {
  const std::string name = video_frame_file(folder_, image.number).filename().string();
  const platform::FolderResult opened = platform::Folder::open(folder_, false);
  struct stat st {};
  std::error_code e = opened.error;
  if (!e && !opened.folder.stat(name, st)) e = std::error_code(errno, std::generic_category());
  const platform::FileIdentity there{st.st_dev, st.st_ino};
  if (!e && (image.file.inode == 0 || !S_ISREG(st.st_mode) || there != image.file))
    e = std::make_error_code(std::errc::file_exists);
  if (!e) e = opened.folder.remove(name);
  if (e && e != std::errc::no_such_file_or_directory)
    log::warn("orvessa::sim", "a video frame after a missing one was left in place: {}: {}",
              video_frame_file(folder_, image.number).string(),
              e == std::errc::file_exists ? "it is no longer the image written there" : e.message());
}

void start_playback(Sim& sim, bool save_video, platform::Path video_folder) {
  Playback& p = sim.playback;
  const uint64_t session = p.session + 1;
  p = Playback{};
  p.mode = save_video ? PlaybackMode::SavingVideo : PlaybackMode::Playing;
  if (save_video) p.frames_on_disk = std::make_shared<VideoFrames>(video_folder);
  p.video_folder = std::move(video_folder);
  p.session = session;
}

void stop_playback(Sim& sim) {
  Playback& p = sim.playback;
  drop_pending_frame(sim);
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

void video_frame_done(Sim& sim, uint64_t session, uint32_t number, VideoFrameOutcome outcome,
                      const std::string& failure) {
  Playback& p = sim.playback;
  // A later playback, or one without video, has nothing to count: the
  // writers of an earlier save keep its folder without a gap by themselves.
  if (session != p.session || !p.frames_on_disk) return;
  ++p.frames_answered;
  if (outcome == VideoFrameOutcome::Failed) {
    // Removes what reached the disk after it: a frame that could not be
    // drawn has no writer to do so.
    p.frames_on_disk->fail(number, failure);
    if (!std::exchange(p.failure_answered, true)) {
      // The images after it would fail alike (a full disk, a folder that
      // cannot be written), and a video with a gap stops there in any editor.
      p.mode = PlaybackMode::Idle;
      drop_pending_frame(sim);
      p.ending = VideoEnd::Failed;
      log::warn("orvessa::sim", "video stopped: a frame could not be saved to {}: {}", p.video_folder.string(),
                failure);
      // Said at once; the count follows when the frames before it are answered.
      sim.status.show(fmt::format("Video stopped: {}", failure), VIDEO_STOPPED_SECONDS);
    }
  }
  finish_video(sim);
}

}  // namespace orvessa
