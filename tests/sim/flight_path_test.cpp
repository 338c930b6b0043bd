// The flight path through the frame update: 30 samples a second of recording,
// playback along the samples, and the video frames' names, end message,
// bounded number of images on their way to disk, and the stop at the first
// image that cannot be saved.
#include "sim/flight_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <set>

#include <fmt/format.h>

#include "sim/commands.h"
#include "sim_fixture.h"
#include "settings/warning_capture.h"
#include "support/test_support.h"
#include "ui/hud_overlay.h"
#include "ui/ui_readback.h"

namespace orvessa {
namespace {

using test::SimFixture;

constexpr double VIDEO_DT = 1.0 / 30.0;  // the redraw driver's step while frames are saved
const CellPos BASE = cell_pos_from_light_years({0.0, 65.0, 26000.0});

// Sample i: 1000 m further along x per sample, half a second of simulation
// time apart, turned a further 0.01 rad about y.
Quat turned(double radians) { return {0.0, std::sin(radians / 2.0), 0.0, std::cos(radians / 2.0)}; }
FlightSample sample(double i) {
  FlightSample s;
  s.camera = BASE;
  add_metres(s.camera, {1000.0 * i, 0.0, 0.0});
  s.orientation = turned(0.01 * i);
  s.time = 1.0e8 + 0.5 * i;
  return s;
}
std::vector<FlightSample> path(size_t n) {
  std::vector<FlightSample> out;
  for (size_t i = 0; i < n; ++i) out.push_back(sample(static_cast<double>(i)));
  return out;
}

// Far from every system, so no system is entered on the way.
struct Away : SimFixture {
  Away() {
    sim.system.reset();
    sim.selection.reset();
    sim.follow_target.reset();
    sim.follow_anchor.reset();
    sim.camera = BASE;
  }
  void key(Command c) { handle_command_key(sim, c, false, {0.0, 0.0}); }
};

void expect_shows(const Sim& sim, const FlightSample& want, const std::string& where) {
  const Vec3d off = position_delta(sim.camera, want.camera);
  EXPECT_LT(vlength(off), 1e-6) << where;
  EXPECT_NEAR(sim.time, want.time, 1e-6) << where;
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(sim.orientation[k], want.orientation[k], 1e-12) << where;
}

TEST(FlightPath, RecordingTakesThirtySamplesASecondAndALongFrameSeveral) {
  Away f;
  f.key(Command::Record);
  ASSERT_TRUE(f.sim.recording);
  EXPECT_EQ(f.sim.flight_path.size(), 1u) << "the place where it started";
  FrameInput thrust;
  thrust.forward = 1.0;
  for (int i = 0; i < 60; ++i) f.frame(thrust, 1.0 / 60.0);
  EXPECT_EQ(f.sim.flight_path.size(), 31u);
  EXPECT_NE(f.sim.flight_path[1].camera, f.sim.flight_path[30].camera) << "the samples follow the camera";

  f.frame(thrust, 0.1);
  ASSERT_EQ(f.sim.flight_path.size(), 34u);
  EXPECT_EQ(f.sim.flight_path[31].camera, f.sim.flight_path[33].camera) << "one frame, one place";
  EXPECT_EQ(f.sim.flight_path[33].camera, f.sim.camera);
  EXPECT_EQ(f.sim.flight_path[33].time, f.sim.time);

  f.key(Command::Record);
  f.frame(thrust, 0.1);
  EXPECT_EQ(f.sim.flight_path.size(), 34u) << "stopped";
}

TEST(FlightPath, PlaybackFollowsTheSamplesAndEndsAfterThreeSeconds) {
  Away f;
  f.sim.flight_path = path(91);
  f.key(Command::Play);
  ASSERT_EQ(f.sim.playback.mode, PlaybackMode::Playing);

  // The recipe worked by hand: at 1.25 s, f = 37.5, so halfway between
  // samples 37 and 38; at 1.5 s, f = 45 exactly: sample 45 itself.
  f.sim.playback.time = 1.0;
  f.frame({}, 0.25);
  expect_shows(f.sim, sample(37.5), "1.25 s");
  f.frame({}, 0.25);
  ASSERT_EQ(f.sim.playback.time, 1.5);
  EXPECT_EQ(f.sim.camera, sample(45).camera);
  EXPECT_EQ(f.sim.time, sample(45).time);
  expect_shows(f.sim, sample(45), "1.5 s");

  // From the start, in video steps with a key held: the camera never takes
  // off, and the path lasts (91 - 1) / 30 = 3 s.
  f.key(Command::Play);
  FrameInput thrust;
  thrust.forward = 1.0;
  int frames = 0;
  while (f.sim.playback.mode != PlaybackMode::Idle && frames < 200) {
    f.frame(thrust, VIDEO_DT);
    ++frames;
    if (f.sim.playback.mode != PlaybackMode::Idle) {
      EXPECT_EQ(f.sim.velocity, (Vec3d{0.0, 0.0, 0.0})) << "frame " << frames;
    }
    if (frames == 90) expect_shows(f.sim, sample(90), "the last sample");
  }
  EXPECT_EQ(frames, 91) << "90 frames along the path and the one that ends it";
  EXPECT_EQ(f.sim.status.text, "Flight path finished");
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);
  EXPECT_FALSE(f.sim.video_frame_path) << "playing saves nothing";
}

TEST(FlightPath, APathOfOneSampleEndsAtOnceWithoutMovingTheCamera) {
  for (size_t n : {size_t{0}, size_t{1}}) {
    Away f;
    f.sim.flight_path = path(n);
    for (FlightSample& s : f.sim.flight_path) add_metres(s.camera, {5e9, 0.0, 0.0});
    start_playback(f.sim, false, {});
    const CellPos before = f.sim.camera;
    f.frame({}, VIDEO_DT);
    EXPECT_EQ(f.sim.playback.mode, PlaybackMode::Idle) << n;
    EXPECT_EQ(f.sim.camera, before) << n;
    EXPECT_EQ(f.sim.status.text, "Flight path finished") << n;
  }
}

// Saving video frames with the test in the redraw driver's place: it takes
// each frame's image path and, when `answer` says so, does what the image's
// writer thread does: a written image is put on disk and kept (or removed
// again when an earlier one failed), a failed one is told to the save's
// frames on disk; then the writer's answer.
struct Saving : Away {
  test::TempDir dir;
  std::vector<platform::Path> asked;  // every image path, in order
  std::vector<uint64_t> sessions;     // the playback each belongs to
  std::vector<uint32_t> numbers;      // its number in that playback
  std::vector<std::shared_ptr<VideoFrames>> saves;

  explicit Saving(size_t samples) {
    sim.flight_path = path(samples);
    start_playback(sim, true, dir / "flight-1");
  }
  // One frame; the path it asked for, taken as the redraw driver does.
  std::optional<platform::Path> frame_taking() {
    frame({}, VIDEO_DT);
    std::optional<platform::Path> p = std::exchange(sim.video_frame_path, std::nullopt);
    if (p) {
      asked.push_back(*p);
      sessions.push_back(sim.playback.session);
      numbers.push_back(sim.playback.frame);
      saves.push_back(sim.playback.frames_on_disk);
    }
    return p;
  }
  // Written, or failed for `failure`; `before_keep` runs between the write
  // and the keep.
  void answer(size_t i, std::optional<std::string> failure = std::nullopt,
              const std::function<void()>& before_keep = {}) {
    VideoFrameOutcome outcome = VideoFrameOutcome::Failed;
    if (!failure) {
      std::filesystem::create_directories(asked[i].parent_path());
      test::write_text(asked[i], "image");
      struct stat st {};
      EXPECT_EQ(::stat(asked[i].c_str(), &st), 0);  // as the writer's own file shows it
      if (before_keep) before_keep();
      outcome = saves[i]->keep(numbers[i], {st.st_dev, st.st_ino}) ? VideoFrameOutcome::Kept
                                                                    : VideoFrameOutcome::Removed;
    } else {
      saves[i]->fail(numbers[i], *failure);
    }
    video_frame_done(sim, sessions[i], numbers[i], outcome, failure.value_or(""));
  }
  // The names of the files in the first save's folder.
  std::set<std::string> on_disk() const {
    std::set<std::string> names;
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "flight-1", e))
      names.insert(entry.path().filename().string());
    return names;
  }
};

// frame_00001.png up to frame_{n}.png.
std::set<std::string> first_frames(uint32_t n) {
  std::set<std::string> names;
  for (uint32_t i = 1; i <= n; ++i) names.insert(fmt::format("frame_{:05}.png", i));
  return names;
}

TEST(FlightPath, VideoFramesAreNumberedWithoutGapsAndTheEndWaitsForTheLastImage) {
  Saving f(10);
  const std::string folder = (f.dir / "flight-1").string();
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(f.frame_taking()) << "frame " << i + 1;
    if (i < 9) f.answer(static_cast<size_t>(i));
  }
  EXPECT_EQ(f.sim.playback.mode, PlaybackMode::Idle) << "10 samples: 9 frames along, the tenth ends it";
  for (size_t i = 0; i < f.asked.size(); ++i)
    EXPECT_EQ(f.asked[i], f.dir / "flight-1" / fmt::format("frame_{:05}.png", i + 1));
  EXPECT_FALSE(f.sim.status.text && f.sim.status.text->starts_with("Saved")) << "the last image is not written yet";
  f.frame_taking();
  EXPECT_FALSE(f.sim.status.text && f.sim.status.text->starts_with("Saved"));
  f.answer(9);
  EXPECT_EQ(f.sim.status.text,
            "Saved 10 frames (30 fps) to " + folder + " - combine them with any video editor or ffmpeg");
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);
  EXPECT_EQ(f.asked.size(), 10u);
}

TEST(FlightPath, EveryPathGivesOneVideoFramePerSample) {
  // Steps of 1/30 s summed in floating point pass 34/30 after 34 steps, so
  // a strict end test would drop the last sample of a 35-sample path.
  for (size_t n : {size_t{2}, size_t{10}, size_t{35}, size_t{91}, size_t{301}}) {
    Saving f(n);
    size_t frames = 0;
    while (f.sim.playback.mode != PlaybackMode::Idle && frames < 1000) {
      ASSERT_TRUE(f.frame_taking());
      f.answer(frames++);
      if (frames == n - 1) expect_shows(f.sim, sample(static_cast<double>(n - 1)), fmt::format("{} samples", n));
    }
    EXPECT_EQ(frames, n);
    EXPECT_EQ(f.sim.status.text, fmt::format("Saved {} frames (30 fps) to {} - combine them with any video editor "
                                             "or ffmpeg",
                                             n, (f.dir / "flight-1").string()));
  }
}

// The first image that cannot be saved stops the save at once: no further
// image is asked for, the camera stops, one line is logged, and the user
// reads at once why and how many frames are on disk, for 10 s.
TEST(FlightPath, TheFirstImageThatCannotBeSavedStopsTheVideo) {
  Saving f(60);
  test::WarningCapture warnings;
  for (uint32_t i = 0; i < VIDEO_WRITERS_MAX; ++i) ASSERT_TRUE(f.frame_taking());
  f.answer(0);
  f.answer(1);
  f.answer(2, "No space left on device");
  EXPECT_EQ(f.sim.status.text, "Video stopped: No space left on device - 2 frames saved in flight-1")
      << "frame 4, still being written, cannot change the count";
  EXPECT_EQ(f.sim.status.seconds_left, 10.0);
  EXPECT_EQ(f.sim.playback.mode, PlaybackMode::Idle) << "stopped at the first failure";
  const CellPos camera = f.sim.camera;
  EXPECT_FALSE(f.frame_taking()) << "no image is asked for after it";
  EXPECT_EQ(f.sim.camera, camera) << "the playback does not go on";
  f.answer(3, "No space left on device");
  EXPECT_EQ(f.sim.status.text, "Video stopped: No space left on device - 2 frames saved in flight-1");
  EXPECT_EQ(warnings.lines(), std::vector<std::string>{"orvessa::sim: video stopped: a frame could not be saved to " +
                                                       (f.dir / "flight-1").string() + ": No space left on device"});
  EXPECT_EQ(f.on_disk(), first_frames(2));

  // A frame that could not be drawn leaves a gap as well: the save stops there.
  Saving g(60);
  ASSERT_TRUE(g.frame_taking());
  g.answer(0);
  ASSERT_TRUE(g.frame_taking());
  g.answer(1, std::string(VIDEO_FRAME_NOT_DRAWN));
  EXPECT_EQ(g.sim.playback.mode, PlaybackMode::Idle);
  EXPECT_EQ(g.sim.status.text, "Video stopped: the frame could not be drawn - 1 frame saved in flight-1");
}

// Images are written by several threads at once and reach the disk in any
// order; on a full disk the space an image that failed gives back lets an
// image after it fit. Whatever the order, what stays is frame_00001 up to
// the last image before the earliest failure, the message counts exactly
// those, and it comes as soon as the images before that failure have been
// answered, without waiting for the ones after it.
TEST(FlightPath, ImagesAfterOneThatFailedAreRemovedAndTheCountIsTheFilesOnDisk) {
  struct Event {
    uint32_t frame;  // 1, 2, ...; 0: the next frame is drawn (one more image asked for)
    bool written;
  };
  struct Case {
    const char* what;
    std::vector<Event> events;  // after frames 1 to 4 are asked for
    const char* at_failure;     // the status line right after the first failure
    uint32_t kept;
  };
  const std::string full = "Video stopped: No space left on device";
  const Case cases[] = {
      {"the frames after the failed one found room", {{1, true}, {0, true}, {2, false}, {3, true}, {4, true}, {5, true}},
       " - 1 frame saved in flight-1", 1},
      {"later frames written before the failed one", {{3, true}, {4, true}, {1, true}, {2, false}},
       " - 1 frame saved in flight-1", 1},
      {"an earlier frame fails after a later one", {{3, false}, {1, true}, {4, true}, {2, false}}, "", 1},
      {"a frame before the failed one is still being written", {{2, true}, {3, false}, {4, true}, {1, true}}, "", 2},
      {"the first frame fails", {{2, true}, {1, false}, {3, true}, {4, true}}, " - no frames saved", 0},
      {"the last frame asked for fails", {{1, true}, {2, true}, {4, false}, {3, true}}, "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Saving f(60);
    for (uint32_t i = 0; i < VIDEO_WRITERS_MAX; ++i) ASSERT_TRUE(f.frame_taking());
    bool failed = false;
    for (const Event& e : c.events) {
      if (e.frame == 0) {
        ASSERT_TRUE(f.frame_taking());
        continue;
      }
      f.answer(e.frame - 1, e.written ? std::nullopt : std::optional<std::string>("No space left on device"));
      if (!e.written && !failed) {
        EXPECT_EQ(f.sim.status.text, full + c.at_failure) << "the first failure";
      }
      failed = failed || !e.written;
    }
    EXPECT_FALSE(f.frame_taking());
    const std::string count = c.kept == 0 ? " - no frames saved"
                                          : fmt::format(" - {} frame{} saved in flight-1", c.kept, c.kept == 1 ? "" : "s");
    EXPECT_EQ(f.sim.status.text, full + count);
    EXPECT_EQ(f.on_disk(), first_frames(c.kept));
    EXPECT_EQ(std::filesystem::exists(f.dir / "flight-1"), c.kept > 0) << "a folder left empty goes";
  }
}

// The images removed after a failure are the very files the writers made:
// whatever is put at an image's name after its write (a link to a file
// elsewhere, a FIFO, a folder, another file), or in the folder's place (a link
// to a folder holding images of that name), stays, and so does what a link
// points to.
TEST(FlightPath, OnlyTheFilesWrittenAreRemovedAfterAFailure) {
  enum class Forged { Nothing, LinkToAFile, Fifo, Folder, AnotherFile, AnotherFileBeforeTheKeep, FolderLink };
  struct Case {
    const char* what;
    Forged forged;
  };
  const Case cases[] = {
      {"nothing put there", Forged::Nothing},
      {"a link to a file elsewhere", Forged::LinkToAFile},
      {"a FIFO", Forged::Fifo},
      {"a folder", Forged::Folder},
      {"another file moved over it", Forged::AnotherFile},
      {"another file moved over it before its writer answered", Forged::AnotherFileBeforeTheKeep},
      {"a link in the folder's place", Forged::FolderLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Saving f(60);
    test::WarningCapture warnings;
    const std::filesystem::path folder = f.dir / "flight-1";
    const std::filesystem::path elsewhere = f.dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    test::write_text(elsewhere / "frame_00002.png", "the user's");
    test::write_text(elsewhere / "frame_00003.png", "the user's");
    for (uint32_t i = 0; i < 3; ++i) ASSERT_TRUE(f.frame_taking());
    const std::filesystem::path third = folder / "frame_00003.png";
    const auto forge = [&] {
      switch (c.forged) {
        case Forged::Nothing: break;
        case Forged::LinkToAFile:
          std::filesystem::remove(third);
          std::filesystem::create_symlink(elsewhere / "frame_00003.png", third);
          break;
        case Forged::Fifo:
          std::filesystem::remove(third);
          ASSERT_EQ(::mkfifo(third.c_str(), 0644), 0);
          break;
        case Forged::Folder:
          std::filesystem::remove(third);
          std::filesystem::create_directory(third);
          break;
        case Forged::AnotherFile:
        case Forged::AnotherFileBeforeTheKeep:
          test::write_text(folder / "notes.txt", "the user's");
          std::filesystem::rename(folder / "notes.txt", third);
          break;
        case Forged::FolderLink:
          std::filesystem::rename(folder, f.dir / "moved");
          std::filesystem::create_directory_symlink(elsewhere, folder);
          break;
      }
    };
    const bool before_keep = c.forged == Forged::AnotherFileBeforeTheKeep;
    f.answer(1);
    f.answer(2, std::nullopt, before_keep ? forge : std::function<void()>());
    // Frames 2 and 3 are on disk, frame 1 still on its way.
    if (!before_keep) forge();
    const std::filesystem::file_type before = std::filesystem::symlink_status(third).type();
    f.answer(0, "No space left on device");
    EXPECT_EQ(f.sim.status.text, "Video stopped: No space left on device - no frames saved");
    EXPECT_EQ(test::read_text(elsewhere / "frame_00002.png"), "the user's");
    EXPECT_EQ(test::read_text(elsewhere / "frame_00003.png"), "the user's");
    if (c.forged == Forged::Nothing) {
      EXPECT_FALSE(std::filesystem::exists(folder)) << "both images, then the folder left empty, are removed";
      continue;
    }
    EXPECT_EQ(std::filesystem::symlink_status(third).type(), before) << "what was put there stays";
    if (c.forged == Forged::AnotherFile || before_keep) EXPECT_EQ(test::read_text(third), "the user's");
    if (c.forged != Forged::FolderLink) {
      EXPECT_EQ(f.on_disk(), std::set<std::string>{"frame_00003.png"}) << "frame 2, untouched, is removed";
    }
    const std::vector<std::string> lines = warnings.lines();
    EXPECT_EQ(std::ranges::count_if(lines, [](const std::string& l) { return l.find("left in place") != l.npos; }),
              c.forged == Forged::FolderLink ? 2 : 1)
        << "each image left is logged";
  }
}

// The message that ends a failed save fits the smallest window (800 x 500) at
// the default HUD scale, whole on one line, with a long reason and a second
// video's folder name.
TEST(FlightPath, TheFailureMessageFitsTheSmallestWindow) {
  constexpr float W = 800.0f, H = 500.0f;
  Saving f(60);
  const platform::Path folder = f.dir / "flight-1797562309-2";
  start_playback(f.sim, true, folder);
  for (uint32_t i = 0; i < VIDEO_WRITERS_MAX; ++i) ASSERT_TRUE(f.frame_taking());
  for (size_t i = 0; i < 3; ++i) f.answer(i);
  f.answer(3, std::string(VIDEO_FRAME_NOT_DRAWN));
  ASSERT_TRUE(f.sim.status.text);
  const std::string text = *f.sim.status.text;
  EXPECT_EQ(text, "Video stopped: the frame could not be drawn - 3 frames saved in flight-1797562309-2");
  UiDrawList list;
  list.scale = 1.0f;
  draw_hud_overlay(f.sim, list, W, H, 1.0f);
  const std::optional<test::ShownText> shown = test::read_back(list).find(text);
  ASSERT_TRUE(shown) << "drawn whole on one line";
  // Centred, so a left edge inside the window's, past the panel's margin,
  // puts the right edge inside too.
  EXPECT_GE(shown->x, 4.0f);
}

// The folder made for a save that put nothing in it is removed again; one
// that holds anything, or a link put in its place, is left alone.
TEST(FlightPath, AVideoFolderLeftEmptyIsRemoved) {
  struct Case {
    const char* what;
    bool user_stops;        // Esc, else every image fails
    const char* left;       // what the test leaves in the folder: "", a file's name, or "link"
    bool folder_remains;
    const char* message;
  };
  const Case cases[] = {
      {"nothing written", false, "", false,
       "Video stopped: Read-only file system - no frames saved"},
      {"stopped before the first image", true, "", false, "Video stopped - no frames saved"},
      {"a file of the user's in it", false, "notes.txt", true, "Video stopped: Read-only file system - no frames saved"},
      {"a link in its place", false, "link", true, "Video stopped: Read-only file system - no frames saved"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Saving f(60);
    const std::filesystem::path folder = f.dir / "flight-1";
    const std::filesystem::path elsewhere = f.dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    if (std::string_view(c.left) == "link") {
      std::filesystem::create_directory_symlink(elsewhere, folder);
    } else {
      std::filesystem::create_directories(folder);
      if (*c.left) test::write_text(folder / c.left, "mine");
    }
    if (c.user_stops) {
      f.key(Command::Back);
    } else {
      ASSERT_TRUE(f.frame_taking());
      ASSERT_TRUE(f.frame_taking());
      f.answer(0, "Read-only file system");
      f.answer(1, "Read-only file system");
    }
    EXPECT_EQ(f.sim.status.text, c.message);
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder)), c.folder_remains);
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere)) << "a link's target is never touched";
  }
}

// Esc while frames are being saved says how many reached the disk, once the
// images still being written have answered.
TEST(FlightPath, StoppingAVideoSaysHowManyFramesWereSaved) {
  Saving f(60);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.frame_taking());
  f.answer(0);
  f.key(Command::Back);
  EXPECT_EQ(f.sim.playback.mode, PlaybackMode::Idle);
  EXPECT_FALSE(f.sim.video_frame_path);
  EXPECT_EQ(f.sim.status.text, "Playback stopped");
  f.answer(1);
  f.answer(2);
  EXPECT_EQ(f.sim.status.text, "Video stopped - 3 frames saved in flight-1");
  EXPECT_EQ(f.on_disk(), first_frames(3));
  EXPECT_EQ(f.sim.status.seconds_left, 5.0);

  // With every answer in, the count comes with the stop itself.
  Saving g(60);
  ASSERT_TRUE(g.frame_taking());
  g.answer(0);
  g.key(Command::Back);
  EXPECT_EQ(g.sim.status.text, "Video stopped - 1 frame saved in flight-1");

  // An image that fails after the stop is still told, with its reason.
  Saving h(60);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(h.frame_taking());
  h.key(Command::Back);
  h.answer(0);
  h.answer(1, "Input/output error");
  EXPECT_EQ(h.sim.status.text, "Video stopped: Input/output error - 1 frame saved in flight-1");
}

TEST(FlightPath, WhileEveryWriterIsBusyThePlaybackHoldsStill) {
  Saving f(60);
  for (uint32_t i = 0; i < VIDEO_WRITERS_MAX; ++i) ASSERT_TRUE(f.frame_taking());
  const double at = f.sim.playback.time;
  const CellPos camera = f.sim.camera;
  const double time = f.sim.time;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(f.frame_taking()) << "no image while all writers are busy";
    EXPECT_EQ(f.sim.playback.time, at);
    EXPECT_EQ(f.sim.camera, camera);
    EXPECT_EQ(f.sim.time, time) << "the bodies keep their places too";
  }
  f.answer(0);
  ASSERT_TRUE(f.frame_taking()) << "a writer is free again";
  EXPECT_EQ(f.asked.back().filename(), fmt::format("frame_{:05}.png", VIDEO_WRITERS_MAX + 1));
  EXPECT_NEAR(f.sim.playback.time, at + VIDEO_DT, 1e-12) << "one step on, as if never held";
  EXPECT_FALSE(f.frame_taking());
}

TEST(FlightPath, AnswersForAnEarlierPlaybackAreNotCounted) {
  Saving f(10);
  for (int i = 0; i < 3; ++i) f.frame_taking();
  f.key(Command::Back);
  EXPECT_EQ(f.sim.status.text, "Playback stopped");
  start_playback(f.sim, true, f.dir / "flight-2");
  for (size_t i = 0; i < 3; ++i) f.answer(i, "Input/output error");  // the stopped playback's images fail late
  for (size_t i = 3; i < 13; ++i) {
    ASSERT_TRUE(f.frame_taking());
    f.answer(i);
  }
  EXPECT_EQ(f.sim.status.text, "Saved 10 frames (30 fps) to " + (f.dir / "flight-2").string() +
                                   " - combine them with any video editor or ffmpeg");
}

}  // namespace
}  // namespace orvessa
