/*
 * Carries shader warm-up jobs to a helper process and its answers back, both as lines of text. In
 * the program, warm_in_helper writes the job, starts the helper with it and turns each answer line
 * into a report, until the helper ends, the warm-up is released or the deadline passes. In the
 * helper, serve_shader_warmup reads the same text back, draws through warm_pipelines and prints a
 * line per pipeline as it is done. Enum values travel as numbers and the limits as the raw bytes
 * of their struct, so both ends must share the same definitions. The path of the executable to
 * start is kept process-wide behind a mutex.
 */
#include "render/shader_warmup_helper.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"
#include "base/text.h"
#include "platform/helper_process.h"
#include "platform/process.h"
#include "platform/wayland_messages.h"
#include "render/gpu/blob_cache.h"

namespace orvessa::render {

using gpu::WGPUBackendType;
using gpu::WGPUFeatureName;
using gpu::WGPULimits;
using gpu::WGPUTextureFormat;

namespace {

constexpr const char* HELPER_LOG_TARGET = "orvessa::render";

// How often a helper's parent looks at whether the warm-up was released.
constexpr std::chrono::milliseconds STOP_LOOK{100};

std::string hex_of(const void* bytes, size_t size) {
  return hex_lower(std::span(static_cast<const uint8_t*>(bytes), size));
}

// Undoes hex_of: "2f" gives 2 * 16 + 15 = 47, the byte of '/'. An odd length or an upper-case
// digit is refused, and an empty word gives an empty string, not a failure.
std::optional<std::string> bytes_of_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : hex.substr(i, 2)) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    bytes.push_back(static_cast<char>(value));
  }
  return bytes;
}

// Cuts at single spaces, into views of `line`, which must outlive them. Two spaces in a row give
// an empty word between them, but a space at the very end gives none: "cache " is the one word
// "cache".
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return words;
}

// Parsed as 64 bits first, so that 4294967296 is refused instead of wrapping to 0.
std::optional<uint32_t> u32_of(std::string_view word) {
  const std::optional<uint64_t> value = decimal_u64(word);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// The range is checked before the cast, so a PipelineId read from text is below PIPELINE_COUNT.
std::optional<PipelineId> pipeline_of(std::string_view word) {
  const std::optional<uint32_t> value = u32_of(word);
  if (!value || *value >= PIPELINE_COUNT) return std::nullopt;
  return static_cast<PipelineId>(*value);
}

// The lines of a job, in the order they are written.
constexpr std::array<std::string_view, 7> JOB_LINES = {"backend", "features", "limits", "cache",
                                                       "surface", "cube",     "pipelines"};

}  // namespace

// Writes the lines in the order of JOB_LINES, which the reader insists on. A set-up with no
// features, limits or cache gives "features" alone, "limits none" and "cache " with nothing after
// the space.
std::string write_warmup_job(const WarmupSetup& setup, std::span<const PipelineId> pipelines) {
  std::string text = fmt::format("backend {}\nfeatures", static_cast<uint32_t>(setup.backend));
  for (WGPUFeatureName f : setup.features) text += fmt::format(" {}", static_cast<uint32_t>(f));
  text += "\nlimits ";
  if (setup.limits) {
    WGPULimits limits = *setup.limits;
    // A pointer means nothing in another process, so it is cleared here, and again by the reader.
    limits.nextInChain = nullptr;
    text += hex_of(&limits, sizeof limits);
  } else {
    text += "none";
  }
  // Only the cache's folder can cross to the helper, which opens a cache of its own on it. It goes
  // as hex because a path may hold spaces or line breaks, which would split the line.
  const std::string folder = setup.cache ? setup.cache->folder().native() : std::string();
  text += fmt::format("\ncache {}\nsurface {}\ncube {}\npipelines", hex_of(folder.data(), folder.size()),
                      static_cast<uint32_t>(setup.surface_format), static_cast<uint32_t>(setup.cube_format));
  for (PipelineId id : pipelines) text += fmt::format(" {}", static_cast<uint32_t>(id));
  return text + "\n";
}

// Takes one line off the front of `text` per name in JOB_LINES, so a missing, misnamed or
// misplaced line fails at once with the name that was expected.
Result<WarmupJob> read_warmup_job(std::string_view text) {
  WarmupJob job;
  for (std::string_view name : JOB_LINES) {
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return fail(fmt::format("the warm-up job has no line \"{}\"", name));
    const std::vector<std::string_view> words = words_of(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (words.empty() || words.front() != name) return fail(fmt::format("the warm-up job has no line \"{}\"", name));
    const std::span<const std::string_view> values(words.begin() + 1, words.end());
    const auto bad = [&] { return fail(fmt::format("the warm-up job's line \"{}\" is not valid", name)); };
    if (name == "backend" || name == "surface" || name == "cube") {
      const std::optional<uint32_t> value = values.size() == 1 ? u32_of(values[0]) : std::nullopt;
      if (!value) return bad();
      if (name == "backend") job.setup.backend = static_cast<WGPUBackendType>(*value);
      if (name == "surface") job.setup.surface_format = static_cast<WGPUTextureFormat>(*value);
      if (name == "cube") job.setup.cube_format = static_cast<WGPUTextureFormat>(*value);
    } else if (name == "features") {
      for (std::string_view v : values) {
        const std::optional<uint32_t> value = u32_of(v);
        if (!value) return bad();
        job.setup.features.push_back(static_cast<WGPUFeatureName>(*value));
      }
    } else if (name == "limits") {
      if (values.size() != 1) return bad();
      if (values[0] != "none") {
        const std::optional<std::string> bytes = bytes_of_hex(values[0]);
        // The copy below reads sizeof(WGPULimits) bytes, so the decoded length has to match
        // exactly.
        if (!bytes || bytes->size() != sizeof(WGPULimits)) return bad();
        WGPULimits limits;
        std::memcpy(&limits, bytes->data(), sizeof limits);
        limits.nextInChain = nullptr;
        job.setup.limits = limits;
      }
    } else if (name == "cache") {
      // No value at all is valid here: it is how a set-up without a cache is written, and it
      // becomes an empty folder.
      const std::optional<std::string> folder = values.size() <= 1 ? bytes_of_hex(values.empty() ? "" : values[0])
                                                                    : std::nullopt;
      // A path with a zero byte inside would be cut short wherever it is passed on as a C string.
      if (!folder || folder->find('\0') != std::string::npos) return bad();
      job.cache_folder = platform::Path(*folder);
    } else {
      for (std::string_view v : values) {
        const std::optional<PipelineId> id = pipeline_of(v);
        if (!id) return bad();
        job.pipelines.push_back(*id);
      }
      if (job.pipelines.empty()) return bad();
    }
  }
  if (!text.empty()) return fail("the warm-up job goes on after its last line");
  return job;
}

// "2 drawn 850" is pipeline 2 drawn in 850 ms. A failure's sentence follows the time, its line
// breaks made spaces, since a second line would be read as another answer.
std::string write_warmup_answer(const WarmupAnswer& answer) {
  std::string text = fmt::format("{} {} {}", static_cast<uint32_t>(answer.id), answer.drawn ? "drawn" : "failed",
                                 answer.took.count());
  if (!answer.drawn) text += " " + line_breaks_to_spaces(answer.failure);
  return text + "\n";
}

std::optional<WarmupAnswer> read_warmup_answer(std::string_view line) {
  const std::vector<std::string_view> words = words_of(line);
  if (words.size() < 3) return std::nullopt;
  WarmupAnswer answer;
  const std::optional<PipelineId> id = pipeline_of(words[0]);
  const std::optional<uint64_t> took = decimal_u64(words[2]);
  if (!id || !took || *took > UINT32_MAX) return std::nullopt;
  answer.id = *id;
  answer.took = std::chrono::milliseconds(*took);
  // A drawn answer has exactly three words; only a failure may carry more.
  if (words[1] == "drawn" && words.size() == 3) {
    answer.drawn = true;
  } else if (words[1] == "failed") {
    // The sentence is the rest of the line.
    const size_t at = words[0].size() + words[1].size() + words[2].size() + 3;
    // The 3 counts the spaces after the first three words: in "2 failed 0 out of memory" the
    // sentence starts at 1 + 6 + 1 + 3 = 11. An empty sentence leaves `at` at the line's end.
    answer.failure = at < line.size() ? std::string(line.substr(at)) : "no reason given";
  } else {
    return std::nullopt;
  }
  return answer;
}

// Each entry of `job` is reported once, either from its answer or by fail_rest on the way out. A
// release or a helper that could not start returns true, since neither means that time ran out.
bool warm_in_helper(const WarmupSetup& setup, std::span<const PipelineId> job, std::span<bool> drawn,
                    const std::atomic<bool>& stopping, const WarmupReport& report) {
  // Kept by place in the job, not by pipeline, so that fail_rest knows which entries still lack a
  // report.
  std::vector<bool> answered(job.size(), false);
  const auto fail_rest = [&](const std::string& why) {
    for (size_t i = 0; i < job.size(); ++i) {
      if (answered[i]) continue;
      drawn[i] = false;
      report(job[i], fail(why), std::chrono::milliseconds(0));
    }
  };
  // Taken before the start, so that time spent launching the helper counts too.
  const auto deadline = std::chrono::steady_clock::now() + setup.helper_deadline;
  Result<platform::HelperProcess> helper = platform::HelperProcess::start(setup.helper, write_warmup_job(setup, job));
  if (!helper.ok()) {
    fail_rest(helper.error());
    return true;
  }
  std::string line;
  for (;;) {
    // Looked at before every read, so that a helper that keeps printing cannot put off the release
    // or the deadline.
    if (stopping) {
      helper->stop();
      fail_rest("the warm-up was released");
      return true;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      helper->stop();
      fail_rest(fmt::format("the warm-up's helper did not finish its job within {} s",
                            std::chrono::duration_cast<std::chrono::seconds>(setup.helper_deadline).count()));
      return false;
    }
    // Rounded up, since 0.4 ms left would otherwise become a wait of 0 and the loop would spin
    // until the deadline. With 35.2 ms left it waits up to 36, with more than 100 ms left up to
    // STOP_LOOK.
    const auto wait = std::min(STOP_LOOK, std::chrono::ceil<std::chrono::milliseconds>(left));
    const platform::HelperProcess::Read read = helper->read_line(line, wait);
    if (read == platform::HelperProcess::Read::Ended) break;
    if (read == platform::HelperProcess::Read::Waiting) continue;
    const std::optional<WarmupAnswer> answer = read_warmup_answer(line);
    // Other output on the same stream is skipped; it fails nothing.
    if (!answer) continue;
    // Only the pipelines asked for, each once.
    for (size_t i = 0; i < job.size(); ++i) {
      if (job[i] != answer->id || answered[i]) continue;
      answered[i] = true;
      drawn[i] = answer->drawn;
      report(answer->id, answer->drawn ? Status{} : fail(answer->failure), answer->took);
      break;
    }
  }
  // Reached after a normal end as well, where every entry has its answer and nothing is left to
  // fail.
  fail_rest(helper->start_failure().empty() ? "the warm-up's helper ended without drawing it"
                                             : helper->start_failure());
  return true;
}

namespace {

std::mutex offered_mutex;
platform::Path offered;  // guarded by offered_mutex

}  // namespace

void offer_warmup_helper(platform::Path exe) {
  const std::lock_guard lock(offered_mutex);
  offered = std::move(exe);
}

// Returns a copy made under the lock, so a later offer does not change what the caller holds.
platform::Path warmup_helper() {
  const std::lock_guard lock(offered_mutex);
  return offered;
}

// The exit status tells only whether there was a job to draw: 1 when the parent is gone, 2 when
// the job could not be read. A pipeline that failed still ends in status 0, since its failure
// travels in its answer line.
std::optional<int> serve_shader_warmup() {
  switch (platform::helper_start()) {
    case platform::HelperStart::No: return std::nullopt;
    case platform::HelperStart::ParentGone: return 1;  // nobody waits for the answers
    case platform::HelperStart::Yes: break;
  }
  log::configure_from_environment();
  // As in the program: the device-selection layer's Wayland notes are no
  // lines of its output.
  platform::take_wayland_client_messages();
  const std::optional<std::string> input = platform::read_helper_input();
  Result<WarmupJob> job = input ? read_warmup_job(*input) : fail("the warm-up job could not be read");
  if (!job.ok()) {
    log::info(HELPER_LOG_TARGET, "The shader warm-up's helper has no job: {}", job.error());
    return 2;
  }
  if (!job->cache_folder.empty()) job->setup.cache = std::make_shared<gpu::BlobCache>(job->cache_folder);
  // A plain array because std::vector<bool> packs its bits and cannot be viewed as a span of bool.
  // The flags are not read afterwards: the answers go out through the callback.
  const std::unique_ptr<bool[]> flags(new bool[job->pipelines.size()]());
  // Never set: the parent releases a helper by ending its process.
  const std::atomic<bool> never{false};
  warm_pipelines(job->setup, job->pipelines, std::span(flags.get(), job->pipelines.size()), never,
                 [](PipelineId id, const Status& status, std::chrono::milliseconds took) {
                   const std::string line =
                       write_warmup_answer({id, status.ok(), took, status.ok() ? "" : status.error()});
                   std::fwrite(line.data(), 1, line.size(), stdout);
                   // Output to a pipe is held back until its buffer fills, so without the flush a
                   // helper ended at its deadline would take the answers of finished pipelines
                   // with it.
                   std::fflush(stdout);
                 });
  // The device and its threads are released; the libraries' exit handlers
  // are not run under whatever they left.
  platform::end_process_now(0);
}

}  // namespace orvessa::render
