// Flight-path video frames on the software GPU: F7 records a short flight,
// Ctrl+F8 plays it back saving one image per frame, and the files on disk
// are checked with an independent decoder; an image that cannot be written
// stops the save at once and says why, never announced as saved, and the
// images kept are always frame_00001 up to the count the message gives.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include "app/ready_app.h"
#include "app/redraw.h"
#include "settings/warning_capture.h"
#include "sim/flight_path.h"
#include "render/gpu_test_support.h"
#include "support/system_faults.h"

namespace orvessa::app {
namespace {

using test::ReadyApp;

// A little over 1/30 s, so the clock's whole nanoseconds still give one
// sample a frame.
constexpr double STEP = 0.034;

struct Decoded {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
};

std::optional<Decoded> decode(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << path << ": " << image.message;
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  Decoded d{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    return std::nullopt;
  }
  return d;
}

void tap(ReadyApp& f, Key k) {
  f.press(k);
  f.release(k);
}

// Flies forward for `frames` video steps with F7 recording; the samples taken.
size_t record_flight(ReadyApp& f, int frames) {
  tap(f, Key::F7);
  EXPECT_TRUE(f.app.sim.recording);
  f.press(Key::KeyW);
  for (int i = 0; i < frames; ++i) f.frame(STEP);
  f.release(Key::KeyW);
  tap(f, Key::F7);
  EXPECT_FALSE(f.app.sim.recording);
  return f.app.sim.flight_path.size();
}

void save_video(ReadyApp& f) {
  f.press(Key::ControlLeft);
  tap(f, Key::F8);
  f.release(Key::ControlLeft);
}

struct Home {
  test::TempDir dir;
  test::ScopedEnv profile{"USERPROFILE", (dir / "home").string()};
  test::ScopedEnv appdata{"APPDATA", (dir / "roaming").string()};
  std::filesystem::path pictures() const { return dir / "home" / "Pictures" / "Orvessa"; }
};

TEST(VideoFrames, CtrlF8WritesEveryFrameOfTheRecordedPathAsAPng) {
  const Home home;
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  const size_t samples = record_flight(f, 15);
  ASSERT_EQ(samples, 16u) << "the start and one sample a step";

  save_video(f);
  ASSERT_EQ(f.app.sim.playback.mode, PlaybackMode::SavingVideo);
  const std::filesystem::path folder = f.app.sim.playback.video_folder;
  EXPECT_EQ(folder.parent_path(), home.pictures());
  EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("flight-[0-9]+")));

  const std::optional<std::string> status = test::frames_until_status(f, "Saved ");
  ASSERT_TRUE(status) << f.app.sim.status.text.value_or("(no status)");
  const std::string want_end = " frames (30 fps) to " + folder.string() +
                               " - combine them with any video editor or ffmpeg";
  ASSERT_TRUE(status->ends_with(want_end)) << *status;
  const size_t count = std::stoul(status->substr(6, status->size() - 6 - want_end.size()));
  EXPECT_EQ(count, samples) << "one image a sample: 15 steps along the path and the one that ends it";

  // Exactly frame_00001.png to the count, every one whole.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  std::set<std::string> want;
  for (size_t i = 1; i <= count; ++i) want.insert(fmt::format("frame_{:05}.png", i));
  EXPECT_EQ(names, want);

  const render::Renderer& r = *f.app.renderer;
  std::optional<Decoded> first, last;
  for (size_t i = 1; i <= count; ++i) {
    const std::filesystem::path file = folder / fmt::format("frame_{:05}.png", i);
    std::optional<Decoded> d = decode(file);
    ASSERT_TRUE(d) << file;
    EXPECT_EQ(d->width, r.surface_config.width);
    EXPECT_EQ(d->height, r.surface_config.height);
    if (i == 1) first = std::move(d);
    if (i == count) last = std::move(d);
  }
  // The flight moved the camera away from Earth: the first and last images differ.
  size_t differing = 0;
  for (size_t k = 0; k < first->rgb.size(); ++k) differing += first->rgb[k] != last->rgb[k];
  EXPECT_GT(differing, first->rgb.size() / 100);
  EXPECT_EQ(f.app.sim.playback.mode, PlaybackMode::Idle);
}

// An image that cannot be saved (its folder gone, or a disk that fills up
// while the images are written) stops the save within a few frames, not at
// the end of the path: the status line says why and how many frames are on
// disk, the log has one line, and no broken image is left behind.
TEST(VideoFrames, TheFirstImageThatCannotBeSavedStopsTheSave) {
  const Home home;
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  const size_t samples = record_flight(f, 40);
  test::WarningCapture warnings;

  save_video(f);
  const std::filesystem::path folder = f.app.sim.playback.video_folder;
  ASSERT_FALSE(folder.empty());
  // The folder goes away and a file takes its name: no image can be written.
  std::filesystem::remove_all(folder);
  test::write_text(folder, "not a folder");

  std::optional<std::string> status = test::frames_until_status(f, "Video stopped");
  ASSERT_TRUE(status) << f.app.sim.status.text.value_or("(no status)");
  EXPECT_EQ(*status, "Video stopped: Not a directory - no frames saved");
  EXPECT_LE(f.app.sim.playback.frame, 1 + VIDEO_WRITERS_MAX) << "stopped at once, not after " << samples;
  EXPECT_EQ(f.app.sim.playback.mode, PlaybackMode::Idle);
  EXPECT_EQ(test::read_text(folder), "not a folder") << "only an empty folder of its own is removed";
  EXPECT_EQ(warnings.lines(), std::vector<std::string>{"orvessa::sim: video stopped: a frame could not be saved to " +
                                                       folder.string() + ": Not a directory"});

  // The next video gets a folder of its own, on a disk with room for two and
  // a half images.
  const render::Renderer& r = *f.app.renderer;
  test::FileWriteFaults::Plan plan;
  plan.room = test::png_file_size(r.surface_config.width, r.surface_config.height) * 5 / 2;
  std::optional<test::FileWriteFaults> faults;
  faults.emplace(home.pictures(), plan);
  save_video(f);
  const std::filesystem::path second = f.app.sim.playback.video_folder;
  EXPECT_NE(second, folder);
  status = test::frames_until_status(f, "Video stopped");
  ASSERT_TRUE(status) << f.app.sim.status.text.value_or("(no status)");
  EXPECT_EQ(*status, "Video stopped: No space left on device - 2 frames saved in " + second.filename().string());
  EXPECT_LE(f.app.sim.playback.frame, 3 + VIDEO_WRITERS_MAX);
  EXPECT_GT(f.app.sim.status.seconds_left, 9.0) << "shown for 10 s";
  // The images that fitted are whole; the rest are gone.
  ASSERT_TRUE(finish_screenshot_writes(f.app, std::chrono::seconds(20)));
  size_t whole = 0;
  for (const auto& entry : std::filesystem::directory_iterator(second)) {
    ASSERT_TRUE(decode(entry.path())) << entry.path();
    ++whole;
  }
  EXPECT_EQ(whole, 2u);

  // A disk with no room at all: nothing is saved and the empty folder goes.
  plan.room = 0;
  faults.reset();
  faults.emplace(home.pictures(), plan);
  save_video(f);
  const std::filesystem::path third = f.app.sim.playback.video_folder;
  status = test::frames_until_status(f, "Video stopped");
  ASSERT_TRUE(status) << f.app.sim.status.text.value_or("(no status)");
  EXPECT_EQ(*status, "Video stopped: No space left on device - no frames saved");
  ASSERT_TRUE(finish_screenshot_writes(f.app, std::chrono::seconds(20)));
  EXPECT_FALSE(std::filesystem::exists(third)) << "its folder goes once every writer has answered";
}

// Several images are written at once. When one fails while others are still
// being written (here the second write to reach the disk fails and the rest
// wait, as on a disk that fills while a slow write of an earlier image is
// still going on), the status line says so at once, the images after the
// failed one that still reach the disk are removed again, and the count the
// message gives is the run of files from frame_00001 on disk.
TEST(VideoFrames, ImagesAfterOneThatFailedDoNotStayAndTheCountMatchesTheDisk) {
  const Home home;
  ReadyApp f;
  ORV_NEED(f.start(), "An offscreen renderer");
  f.frame();
  record_flight(f, 40);
  test::FileWriteFaults::Plan plan;
  plan.hold = true;
  plan.fail_write = 2;
  test::FileWriteFaults faults(home.pictures(), plan);

  save_video(f);
  const std::filesystem::path folder = f.app.sim.playback.video_folder;
  std::optional<std::string> status = test::frames_until_status(f, "Video stopped");
  ASSERT_TRUE(status) << "not said while the other images are held: " << f.app.sim.status.text.value_or("(none)");
  EXPECT_TRUE(status->starts_with("Video stopped: No space left on device")) << *status;
  EXPECT_TRUE(faults.write_held(0.0)) << "said while the images around it are still being written";
  const uint32_t asked = f.app.sim.playback.frame;
  EXPECT_LE(asked, VIDEO_WRITERS_MAX);

  faults.release();
  ASSERT_TRUE(finish_screenshot_writes(f.app, std::chrono::seconds(20)));
  status = f.app.sim.status.text;
  ASSERT_TRUE(status);
  const std::smatch m = [&] {
    std::smatch found;
    std::regex_match(*status, found, std::regex("Video stopped: No space left on device - (no|[0-9]+) frames? saved.*"));
    return found;
  }();
  ASSERT_FALSE(m.empty()) << *status;
  const uint32_t count = m[1] == "no" ? 0 : static_cast<uint32_t>(std::stoul(m[1]));
  EXPECT_LT(count, asked) << "the failed image is not counted";
  if (count > 0) {
    EXPECT_EQ(*status, fmt::format("Video stopped: No space left on device - {} frame{} saved in {}", count,
                                   count == 1 ? "" : "s", folder.filename().string()));
  }
  std::set<std::string> names, want;
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator(folder, e)) names.insert(entry.path().filename());
  for (uint32_t i = 1; i <= count; ++i) want.insert(fmt::format("frame_{:05}.png", i));
  EXPECT_EQ(names, want) << "frame_00001 up to the count, nothing after";
  for (const std::string& name : names) EXPECT_TRUE(decode(folder / name)) << name;
  EXPECT_EQ(std::filesystem::exists(folder), count > 0);
}

}  // namespace
}  // namespace orvessa::app
