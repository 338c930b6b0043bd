// The text a shader warm-up helper reads its job from and answers in, and
// what becomes of a job whose helper does not answer it all in time.
#include "render/shader_warmup_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "platform/helper_process.h"
#include "render/gpu/blob_cache.h"
#include "render/shader_warmup.h"
#include "support/process_state.h"
#include "support/test_support.h"

namespace orvessa::render {
namespace {

using namespace gpu;
using namespace std::chrono_literals;

// Gives each part of a job that the tests read back a value of its own, so that a part lost or
// swapped on the way through the text shows up. The two formats differ for that reason.
WarmupSetup general_setup() {
  WarmupSetup setup;
  setup.backend = WGPUBackendType::Vulkan;
  setup.features = {WGPUFeatureName::Depth32FloatStencil8, static_cast<WGPUFeatureName>(0x30007)};
  WGPULimits limits;
  limits.maxTextureDimension2D = 16384;
  limits.maxBindGroups = 5;
  // Needs more than 32 bits: 3 * 2^32 + 17 = 12884901905, which would read back as 17 if it were
  // cut to 32 bits.
  limits.maxStorageBufferBindingSize = (uint64_t{3} << 32) + 17;
  limits.maxImmediateSize = 96;
  setup.limits = limits;
  // A space and a letter outside ASCII, which a job of space-separated words could not carry as
  // they stand.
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
  // Compares the whole struct byte by byte, so the limits that general_setup leaves alone must
  // come through as well as the four it sets.
  EXPECT_EQ(std::memcmp(&*job->setup.limits, &*setup.limits, sizeof(WGPULimits)), 0);
  // The cache travels as its folder alone; the job that is read holds a path, not a BlobCache.
  EXPECT_EQ(job->cache_folder, platform::Path("/home/ana ñ/.cache/Orvessa gpu"));
  EXPECT_EQ(job->setup.surface_format, setup.surface_format);
  EXPECT_EQ(job->setup.cube_format, setup.cube_format);
  // Vector equality checks the order too: the helper is handed the pipelines in the order they
  // were written.
  EXPECT_EQ(job->pipelines, pipelines);

  // No features, limits or cache.
  WarmupSetup bare;
  bare.backend = WGPUBackendType::D3D12;
  Result<WarmupJob> plain = read_warmup_job(write_warmup_job(bare, std::vector{PipelineId::Tonemap}));
  ASSERT_TRUE(plain.ok()) << plain.error();
  EXPECT_EQ(plain->setup.backend, WGPUBackendType::D3D12);
  EXPECT_TRUE(plain->setup.features.empty());
  // Absent limits must read back as absent, not as a struct of zeros or defaults.
  EXPECT_FALSE(plain->setup.limits.has_value());
  EXPECT_TRUE(plain->cache_folder.empty());
  EXPECT_EQ(plain->pipelines, std::vector{PipelineId::Tonemap});
}

TEST(ShaderWarmupHelper, InputThatIsNotAJobIsRefusedWithItsLine) {
  // Each case below spoils this one good text in a single place, so the error it gets can only
  // come from that edit.
  const std::string good = write_warmup_job(general_setup(), std::vector{PipelineId::Stars});
  // Swaps the first occurrence only. When the text is not found, the check reports it and
  // text.replace then throws std::out_of_range, so a case cannot quietly test the unspoiled job.
  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // The line without its newline, so that a replacement built from it keeps the job's line
  // structure.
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
  // A line missing or under another name is told apart from one whose content is wrong. Without
  // its final newline the last line does not count, so a job cut short is refused. The cache
  // folder is written in hex: 2f is the leading slash, 2g is no hex, and 002f would put a zero
  // byte into the path. The limits must have their exact length: two characters fewer or more are
  // refused.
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
  // The writer ends an answer with a newline, while the reader takes the line without it.
  std::optional<WarmupAnswer> read = read_warmup_answer(drawn_line.substr(0, drawn_line.size() - 1));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id, PipelineId::Galaxy);
  EXPECT_TRUE(read->drawn);
  EXPECT_EQ(read->took.count(), 2638);

  // A failure's sentence stays on its line.
  const std::string failed_line =
      write_warmup_answer({PipelineId::Orbits, false, std::chrono::milliseconds(41), "no adapter:\nthe driver  said no"});
  // The one newline is the end of the answer; a second would split the failure into two lines, and
  // the rest would be read as an answer of its own.
  EXPECT_EQ(std::count(failed_line.begin(), failed_line.end(), '\n'), 1);
  read = read_warmup_answer(failed_line.substr(0, failed_line.size() - 1));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->id, PipelineId::Orbits);
  EXPECT_FALSE(read->drawn);
  EXPECT_EQ(read->took.count(), 41);
  // The newline became a space, while the double space inside the sentence was kept.
  EXPECT_EQ(read->failure, "no adapter: the driver  said no");

  // In turn: nothing, no time, an id of 11, an id that is no number, an unknown word, a negative
  // time, a word too many, and a time beyond 32 bits.
  for (const char* line : {"", "2 drawn", "11 drawn 5", "x drawn 5", "2 done 5", "2 drawn -5", "2 drawn 5 extra",
                           "2 drawn 99999999999"}) {
    EXPECT_FALSE(read_warmup_answer(line).has_value()) << line;
  }
}

}  // namespace
}  // namespace orvessa::render

namespace orvessa::render {
namespace {

// A shell script that stands for the program as a helper.
platform::Path helper_script(const test::TempDir& dir, const std::string& body) {
  const platform::Path path = dir / "helper";
  test::write_text(path, fmt::format("#!/bin/sh\n{}\n", body));
  // A freshly written file is not executable; without this the system would refuse to start the
  // script.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}

std::string answer_line(PipelineId id) {
  const std::string line = write_warmup_answer({id, true, 5ms, ""});
  // Without the newline, because the script's echo adds one.
  return line.substr(0, line.size() - 1);
}

// A helper that does not answer its whole job within the deadline is ended,
// stopped or not, held before it started the program too (the deadline
// counts from its start), and what it left unanswered fails; one killed
// halfway through fails the rest at once; one that cannot start the program
// fails it with the system's reason; either way nothing of it stays behind.
TEST(ShaderWarmupHelper, AJobNotAnsweredInTimeOrCutShortFailsWhatIsLeft) {
  const std::vector<PipelineId> job = {PipelineId::Hud, PipelineId::BloomUp};
  // The 2 s in this sentence is the deadline of the cases that expect it; change them together.
  const std::string late = "the warm-up's helper did not finish its job within 2 s";
  const std::string ended = "the warm-up's helper ended without drawing it";
  // The single quotes keep the answer one argument of echo, and the closing semicolon lets a case
  // append what the helper does next.
  const std::string first = fmt::format("echo '{}'; ", answer_line(PipelineId::Hud));
  struct Case {
    std::string name;
    std::string body;
    std::chrono::seconds deadline;
    std::string hud, bloom_up;  // the failures; "" when drawn
    bool in_time;
    bool held = false;  // before it starts the program
    std::string exe = "";  // instead of the script
  };
  const std::string missing = "the helper /nonexistent/orvessa could not be started: No such file or directory";
  // The last flag of the first four cases tells whether the deadline was kept, not whether all was
  // drawn: a killed helper fails BloomUp and still counts as in time. Cases that should end at
  // once have a deadline of 60 s, so waiting it out would break the 30 s bound below. The exec
  // makes the sleep take the shell's place, leaving a single process to end.
  const Case cases[] = {
      {"never answers", "exec sleep 120", 2s, late, late, false},
      {"stops halfway", first + "kill -STOP $$", 2s, "", late, false},
      {"killed halfway", first + "kill -KILL $$", 60s, "", ended, true},
      {"answers all", first + fmt::format("echo '{}'", answer_line(PipelineId::BloomUp)), 60s, "", "", true},
      {"held before it starts", "", 2s, late, late, false, true},
      {"cannot be started", "", 60s, missing, missing, true, false, "/nonexistent/orvessa"},
  };
  for (const Case& c : cases) {
    const test::TempDir dir;
    WarmupSetup setup;
    setup.helper = c.exe.empty() ? helper_script(dir, c.body) : platform::Path(c.exe);
    setup.helper_deadline = c.deadline;
    std::vector<std::pair<PipelineId, std::string>> reports;
    bool drawn[2] = {false, false};
    std::atomic<bool> stopping{false};
    const auto start = std::chrono::steady_clock::now();
    // Beside the test, which lets a helper that is never ended go after a
    // minute.
    std::future<bool> warmed = std::async(std::launch::async, [&] {
      // Called right before the start it is meant for, since it acts on the next helper.
      if (c.held) platform::hold_next_helper_before_image();
      return warm_in_helper(setup, job, drawn, stopping,
                            [&](PipelineId id, const Status& status, std::chrono::milliseconds) {
                              reports.emplace_back(id, status.ok() ? "" : status.error());
                            });
    });
    if (warmed.wait_for(60s) != std::future_status::ready) {
      ADD_FAILURE() << c.name << ": the helper was waited for past its deadline";
      // Lets the helper go, so that the get below can return after the failure was noted.
      stopping = true;
    }
    // Blocks until the other thread is through; reports and drawn are written there and may be
    // read only from here on.
    const bool in_time = warmed.get();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(in_time, c.in_time) << c.name;
    // Exactly one report for each pipeline, in the job's order, whether it was drawn or failed.
    EXPECT_EQ(reports, (std::vector<std::pair<PipelineId, std::string>>{{PipelineId::Hud, c.hud},
                                                                         {PipelineId::BloomUp, c.bloom_up}}))
        << c.name;
    EXPECT_EQ(drawn[0], c.hud.empty()) << c.name;
    EXPECT_EQ(drawn[1], c.bloom_up.empty()) << c.name;
    // A helper given up before its deadline would give the same reports, so the time is checked
    // from below too.
    if (!c.in_time) {
      EXPECT_GE(took, c.deadline) << c.name;
    }
    EXPECT_LT(took, 30s) << c.name;
    EXPECT_EQ(test::living_children(), std::vector<pid_t>{}) << c.name << ": left running";
  }
}

// Once a helper has run out of time, the jobs not started yet fail at once
// instead of each waiting out a deadline of its own, so that what the
// set-up and the sky wait for comes after one deadline at most.
TEST(ShaderWarmupHelper, AfterAHelperRanOutOfTimeNoFurtherHelperStarts) {
  const test::TempDir dir;
  WarmupSetup setup;
  // Appends a line at each start, so the file counts the helpers, and then never answers.
  setup.helper = helper_script(dir, fmt::format("echo started >>'{}'; exec sleep 120", (dir / "starts").native()));
  setup.helper_deadline = 1s;
  const auto start = std::chrono::steady_clock::now();
  {
    // One worker takes the jobs one after another, so the first has run out of time before the
    // next is looked at.
    ShaderWarmup warmup(setup, 1);
    warmup.wait_except({});
    EXPECT_TRUE(warmup.all_done());
    EXPECT_FALSE(warmup.all_drawn());
  }
  // Guards against a hang only: four jobs waiting 1 s each would pass as well. That they did not
  // is shown by the count of starts.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  EXPECT_EQ(test::read_text(dir / "starts"), "started\n") << "one helper for " << warmup_jobs(1).size() << " jobs";
  // The worker may outlast the ShaderWarmup, so its end is awaited before the folder with the
  // script goes.
  EXPECT_TRUE(warmup_workers_ended(30s));
}

}  // namespace
}  // namespace orvessa::render
