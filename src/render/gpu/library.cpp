/*
 * Opens the GPU library at run time and publishes its function table to all threads. load_procs
 * tries the candidates in order, resolve fills a table from each one that opens, and the first
 * complete table is stored in an atomic pointer. procs() reads that pointer without a lock, so a
 * load must have succeeded before it is called.
 */
#include "render/gpu/library.h"

#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "platform/dynamic_library.h"
#include "platform/paths.h"

namespace orvessa::render::gpu {
namespace {

// Kept together because the table's pointers lead into the library's code and are good only while
// it stays open.
struct Loaded {
  platform::DynamicLibrary library;
  Procs procs;
};

// The loaded library and its table, created once and never destroyed.
std::mutex g_load_mutex;                   // serialises loading; any thread
std::atomic<const Loaded*> g_loaded{nullptr};  // written once under g_load_mutex; read by any thread

Result<Procs> resolve(const platform::DynamicLibrary& library, const std::string& name) {
  auto get_proc_address = reinterpret_cast<WGPUProcGetProcAddress>(library.symbol("wgpuGetProcAddress"));
  if (!get_proc_address) {
    return fail(fmt::format("{}: no function wgpuGetProcAddress", name));
  }
  Procs procs;
  std::string missing;
// Goes on after a missing function, so that the error names all of them at once, separated by
// commas.
#define ORV_GPU_RESOLVE(Name, field)                                                          \
  procs.field = reinterpret_cast<WGPUProc##Name>(get_proc_address(to_wgpu("wgpu" #Name)));    \
  if (!procs.field) missing += missing.empty() ? "wgpu" #Name : ", wgpu" #Name;
  ORV_GPU_PROCS(ORV_GPU_RESOLVE)
#undef ORV_GPU_RESOLVE
  if (!missing.empty()) {
    return fail(fmt::format("{}: no function {}", name, missing));
  }
  return procs;
}

}  // namespace

std::vector<std::string> library_candidates() {
  std::vector<std::string> names;
  // When the executable's path cannot be found, only the bare file name is left to try.
  if (auto exe = platform::executable_path(); exe.ok()) {
    names.push_back(platform::join_path(exe->parent_path(), GPU_LIBRARY_NAME).string());
  }
  names.push_back(GPU_LIBRARY_NAME);
  return names;
}

Result<const Procs*> load_procs() { return load_procs(library_candidates()); }

Result<const Procs*> load_procs(const std::vector<std::string>& candidates) {
  if (const Loaded* loaded = g_loaded.load(std::memory_order_acquire)) return &loaded->procs;
  std::lock_guard lock(g_load_mutex);
  // Asked again under the lock: another thread may have finished loading while this one waited for
  // it.
  if (const Loaded* loaded = g_loaded.load(std::memory_order_acquire)) return &loaded->procs;

  std::string reasons;
  for (const std::string& name : candidates) {
    Result<platform::DynamicLibrary> library = platform::DynamicLibrary::open(name);
    // A library that will not open and one that lacks functions both end as an error in `table`,
    // and the loop moves on to the next candidate.
    Result<Procs> table = library.ok() ? resolve(*library, name) : Result<Procs>(std::move(library).take_error());
    if (table.ok()) {
      auto* loaded = new Loaded{std::move(*library), *table};
      // Stored only once both members are filled. The release pairs with the acquire loads, so a
      // thread that sees the pointer also sees the whole table.
      g_loaded.store(loaded, std::memory_order_release);
      return &loaded->procs;
    }
    reasons += reasons.empty() ? "" : "; ";
    reasons += table.error();
  }
  // An empty candidate list skips the loop and leaves no reason to report.
  if (reasons.empty()) reasons = "no place to look for it was given";
  return fail(fmt::format("The GPU library {} could not be loaded ({}).", GPU_LIBRARY_NAME, reasons));
}

const Procs& procs() {
  const Loaded* loaded = g_loaded.load(std::memory_order_acquire);
  ORV_CHECK(loaded != nullptr, "a GPU call before the GPU library was loaded");
  return loaded->procs;
}

}  // namespace orvessa::render::gpu
