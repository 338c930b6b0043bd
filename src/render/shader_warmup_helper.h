#pragma once
// The shader warm-up's jobs drawn in a helper process (platform/helper_process.h).
//
// The driver's compiler leaves hundreds of megabytes behind in the pools of
// the process it ran in, spread between the blocks still in use, and giving
// them back walks every pool with its lock held, page by page: on two busy
// cores such a walk took a third of a second, and a frame that needed a pool
// meanwhile waited for it. Drawn in a helper, a job's memory goes with the
// helper when it ends, and the program never has to give it back.
#include <atomic>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "render/pipelines.h"
#include "render/shader_warmup.h"

namespace orvessa::render {

// What a helper draws: the set-up to match (its cache by its folder) and the
// pipelines, in order.
struct WarmupJob {
  WarmupSetup setup;
  platform::Path cache_folder;  // empty: no cache
  std::vector<PipelineId> pipelines;
};

// The job as the helper reads it, one "name values" line each; and read back,
// with an English sentence for input that is not such a job.
std::string write_warmup_job(const WarmupSetup& setup, std::span<const PipelineId> pipelines);
Result<WarmupJob> read_warmup_job(std::string_view text);

// One line of the helper's answer: a pipeline drawn or failed, its time, and
// the failure's sentence on one line; and read back (nullopt: not an answer).
struct WarmupAnswer {
  PipelineId id{};
  bool drawn = false;
  std::chrono::milliseconds took{0};
  std::string failure;
};
std::string write_warmup_answer(const WarmupAnswer& answer);
std::optional<WarmupAnswer> read_warmup_answer(std::string_view line);

// Draws `job` in a helper started from `setup.helper`, answering each
// pipeline through `report` and in `drawn`. Pipelines the helper did not
// answer (it could not start, failed, was ended from outside or ran past
// `setup.helper_deadline`, counted from its start, held before its image
// started too) fail. Once `stopping` is set, or the deadline has
// passed, the helper is ended within a tenth of a second: a compile cut
// short leaves at worst a cache entry that no later start finds. False when
// the helper ran out of time.
bool warm_in_helper(const WarmupSetup& setup, std::span<const PipelineId> job, std::span<bool> drawn,
                    const std::atomic<bool>& stopping, const WarmupReport& report);

// The helper's side: in a start made by warm_in_helper, reads the job, draws
// it and answers, and gives the process's exit status; nullopt in any other
// start, which goes on as the program.
std::optional<int> serve_shader_warmup();

// Offers `exe`, which serves helpers at its start (serve_shader_warmup), to
// the warm-ups started from now on: the program offers its running image
// (platform::running_image). Without an offer (tests, tools) the warm-ups
// draw in this process: another executable started as a helper would run as
// itself.
void offer_warmup_helper(platform::Path exe);
// What offer_warmup_helper offered last; empty when nothing was.
platform::Path warmup_helper();

}  // namespace orvessa::render
