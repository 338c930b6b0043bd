// Threads the system refuses: the program either goes on without the thread
// or stops naming what it could not start and why.
#include <gtest/gtest.h>

#include <memory>

#include "astro/star_streamer.h"
#include "base/log.h"
#include "platform/process.h"
#include "render/png.h"
#include "support/scoped_log.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

TEST(SpawnFailure, ARefusedThreadIsAFailureValueWithTheSystemsReason) {
  test::RefusedThreads refused;
  auto ran = std::make_shared<bool>(false);
  const Status started = platform::try_spawn_named_thread("refused", [ran] { *ran = true; });
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), "Resource temporarily unavailable");
  EXPECT_EQ(ran.use_count(), 1) << "the body is dropped unrun";
}

TEST(SpawnFailureDeathTest, ThreadsTheProgramNeedsStopItNamingTheSystemsError) {
  // The stop is logged before the crash handler runs.
  const test::ScopedLog log("warn,orvessa=info");
  EXPECT_DEATH(
      {
        test::RefusedThreads refused;
        (void)start_star_streamer(std::make_shared<const LuminousClassStats>(build_luminous_class_stats()));
      },
      "spawn star streaming thread: Resource temporarily unavailable");
  EXPECT_DEATH(
      {
        test::TempDir dir;
        test::RefusedThreads refused;
        render::start_png_writer(dir.path(), std::vector<uint8_t>(3, 0), dir / "one.png", 1, 1,
                                 render::PngName::Exact, nullptr);
      },
      "failed to spawn thread: Resource temporarily unavailable");
}

}  // namespace
}  // namespace orvessa
