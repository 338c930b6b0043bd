// The loader's failures, without a GPU library in reach. (No test in this
// executable loads the real library: once loaded it stays.)
#include "render/gpu/library.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "render/gpu/readback.h"
#include "support/test_support.h"

namespace orvessa::render::gpu {
namespace {

// The order is checked as well as the names. Entry 0 is a full path next to the running
// executable; entry 1 is a bare file name without a slash, which leaves the search to the dynamic
// loader.
TEST(GpuLibrary, LooksBesideTheExecutableThenOnTheSystemPath) {
  const std::vector<std::string> candidates = library_candidates();
  // Fatal on mismatch, because the lines below index both entries.
  ASSERT_EQ(candidates.size(), 2u);
  Result<platform::Path> exe = platform::executable_path();
  ASSERT_TRUE(exe.ok());
  EXPECT_EQ(candidates[0], (exe->parent_path() / "libwebgpu_wrapper.so").string());
  EXPECT_EQ(candidates[1], "libwebgpu_wrapper.so");
}

TEST(GpuLibrary, AFailedLoadSaysWhyForEveryPlaceTried) {
  test::TempDir dir;
  const std::string missing = (dir / "libwebgpu_wrapper.so").string();
  const std::string text = (dir / "text.so").string();
  test::write_text(text, "not a library");

  // Three different failures in one call: a path that does not exist, a file that is no shared
  // object, and a real library without the entry point.
  Result<const Procs*> loaded = load_procs({missing, text, "libz.so.1"});
  ASSERT_FALSE(loaded.ok());
  const std::string& why = loaded.error();
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
  EXPECT_EQ(why.rfind("The GPU library libwebgpu_wrapper.so could not be loaded (", 0), 0u) << why;
  EXPECT_NE(why.find(missing), std::string::npos) << why;
  EXPECT_NE(why.find(text), std::string::npos) << why;
  // A library that opens but is not the GPU library.
  EXPECT_NE(why.find("libz.so.1: no function wgpuGetProcAddress"), std::string::npos) << why;
  EXPECT_EQ(why.back(), '.');

  Result<const Procs*> nowhere = load_procs(std::vector<std::string>{});
  ASSERT_FALSE(nowhere.ok());
  EXPECT_NE(nowhere.error().find("no place to look for it was given"), std::string::npos) << nowhere.error();
}

TEST(GpuReadBack, RowsArePaddedTo256Bytes) {
  struct Case {
    uint32_t width, bytes_per_texel;
    uint64_t padded;
  };
  // 65 texels of 4 bytes make 260, rounded up to 512, while 64 make exactly 256 and stay.
  // UINT32_MAX texels make 17179869180 bytes, which needs 64-bit arithmetic before it is rounded.
  for (const Case& c : {Case{1, 4, 256}, Case{64, 4, 256}, Case{65, 4, 512}, Case{70, 4, 512},
                        Case{1600, 4, 6400}, Case{0, 4, 0}, Case{UINT32_MAX, 4, 17179869184ull}}) {
    EXPECT_EQ(padded_bytes_per_row(c.width, c.bytes_per_texel), c.padded) << c.width;
  }
}

}  // namespace
}  // namespace orvessa::render::gpu
