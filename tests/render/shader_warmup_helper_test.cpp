// The text a shader warm-up helper reads its job from and answers in.
#include "render/shader_warmup_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "render/gpu/blob_cache.h"

namespace orvessa::render {
namespace {

using namespace gpu;

WarmupSetup general_setup() {
  WarmupSetup setup;
  setup.backend = WGPUBackendType::Vulkan;
  setup.features = {WGPUFeatureName::Depth32FloatStencil8, static_cast<WGPUFeatureName>(0x30007)};
  WGPULimits limits;
  limits.maxTextureDimension2D = 16384;
  limits.maxBindGroups = 5;
  limits.maxStorageBufferBindingSize = (uint64_t{3} << 32) + 17;
  limits.maxImmediateSize = 96;
  setup.limits = limits;
  setup.cache = std::make_shared<BlobCache>("/home/ana ñ/.cache/Orvessa gpu");
  setup.surface_format = WGPUTextureFormat::RGBA8Unorm;
  setup.cube_format = WGPUTextureFormat::RGBA16Float;
  return setup;
}

TEST(ShaderWarmupHelper, AJobReadsBackAsItWasWritten) {
  const WarmupSetup setup = general_setup();
  const std::vector<PipelineId> pipelines = {PipelineId::Bodies, PipelineId::Hud, PipelineId::DeepSky};
  Result<WarmupJob> job = read_warmup_job(write_warmup_job(setup, pipelines));
  ASSERT_TRUE(job.ok()) << job.error();
  EXPECT_EQ(job->setup.backend, setup.backend);
  EXPECT_EQ(job->setup.features, setup.features);
  ASSERT_TRUE(job->setup.limits.has_value());
  EXPECT_EQ(std::memcmp(&*job->setup.limits, &*setup.limits, sizeof(WGPULimits)), 0);
  EXPECT_EQ(job->cache_folder, platform::Path("/home/ana ñ/.cache/Orvessa gpu"));
  EXPECT_EQ(job->setup.surface_format, setup.surface_format);
  EXPECT_EQ(job->setup.cube_format, setup.cube_format);
  EXPECT_EQ(job->pipelines, pipelines);

  // No features, limits or cache.
  WarmupSetup bare;
  bare.backend = WGPUBackendType::D3D12;
  Result<WarmupJob> plain = read_warmup_job(write_warmup_job(bare, std::vector{PipelineId::Tonemap}));
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain->setup.backend, WGPUBackendType::D3D12);
  EXPECT_TRUE(plain->setup.features.empty());
  EXPECT_FALSE(plain->setup.limits.has_value());
  EXPECT_TRUE(plain->cache_folder.empty());
  EXPECT_EQ(plain->pipelines, std::vector{PipelineId::Tonemap});
}

TEST(ShaderWarmupHelper, InputThatIsNotAJobIsRefusedWithItsLine) {
  const std::string good = write_warmup_job(general_setup(), std::vector{PipelineId::Stars});
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const auto line_of = [&](std::string_view name) {
    const size_t at = good.find(std::string(name) + " ");
    return good.substr(at, good.find('\n', at) - at);
  };
  const std::string backend_line = line_of("backend");
  const std::string limits_line = line_of("limits");
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "the warm-up job has no line \"backend\""},
      {good.substr(0, good.size() - 1), "the warm-up job has no line \"pipelines\""},
      {good + "more\n", "the warm-up job goes on after its last line"},
      {replaced(backend_line, "backend three"), "the warm-up job's line \"backend\" is not valid"},
      {replaced(backend_line, backend_line + " 4"), "the warm-up job's line \"backend\" is not valid"},
      {replaced("features", "features x"), "the warm-up job's line \"features\" is not valid"},
      {replaced(limits_line, limits_line.substr(0, limits_line.size() - 2)),
       "the warm-up job's line \"limits\" is not valid"},
      {replaced(limits_line, limits_line + "00"), "the warm-up job's line \"limits\" is not valid"},
      {replaced("cache 2f", "cache 2g"), "the warm-up job's line \"cache\" is not valid"},
      {replaced("cache 2f", "cache 002f"), "the warm-up job's line \"cache\" is not valid"},
      {replaced("pipelines 1", "pipelines 11"), "the warm-up job's line \"pipelines\" is not valid"},
      {replaced("pipelines 1", "pipelines"), "the warm-up job's line \"pipelines\" is not valid"},
      {replaced("surface", "cube"), "the warm-up job has no line \"surface\""},
  };
  for (const Case& c : cases) {
    Result<WarmupJob> job = read_warmup_job(c.text);
    ASSERT_FALSE(job.ok()) << c.text;
    EXPECT_EQ(job.error(), c.error) << c.text;
  }
}

TEST(ShaderWarmupHelper, AnswersReadBackAndNothingElseDoes) {
  const WarmupAnswer drawn{PipelineId::Galaxy, true, std::chrono::milliseconds(2638), ""};
  const std::string drawn_line = write_warmup_answer(drawn);
  ASSERT_EQ(drawn_line.back(), '\n');
  std::optional<WarmupAnswer> read = read_warmup_answer(drawn_line.substr(0, drawn_line.size() - 1));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id, PipelineId::Galaxy);
  EXPECT_TRUE(read->drawn);
  EXPECT_EQ(read->took.count(), 2638);

  // A failure's sentence stays on its line.
  const std::string failed_line =
      write_warmup_answer({PipelineId::Orbits, false, std::chrono::milliseconds(41), "no adapter:\nthe driver  said no"});
  EXPECT_EQ(std::count(failed_line.begin(), failed_line.end(), '\n'), 1);
  read = read_warmup_answer(failed_line.substr(0, failed_line.size() - 1));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id, PipelineId::Orbits);
  EXPECT_FALSE(read->drawn);
  EXPECT_EQ(read->took.count(), 41);
  EXPECT_EQ(read->failure, "no adapter: the driver  said no");

  for (const char* line : {"", "2 drawn", "11 drawn 5", "x drawn 5", "2 done 5", "2 drawn -5", "2 drawn 5 extra",
                           "2 drawn 99999999999"}) {
    EXPECT_FALSE(read_warmup_answer(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace orvessa::render
