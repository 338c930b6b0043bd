#pragma once
// Loading the GPU library at run time. Nothing loads it at start-up: the first
// caller that needs the GPU does, so the self-test and other modes that draw
// nothing run on machines without it.
#include <string>
#include <vector>

#include "base/result.h"
#include "render/gpu/webgpu_procs.h"

namespace orvessa::render::gpu {

inline constexpr const char* GPU_LIBRARY_NAME = "libwebgpu_wrapper.so";

// Where the library is looked for, in order: beside the executable, then the
// bare file name for the system library path.
std::vector<std::string> library_candidates();

// Loads the library from the first candidate that opens and resolves every
// function of `Procs`. The first successful load stays for the life of the
// process (it is never unloaded: detached threads may still call into it) and
// every later call returns the same table. A failure is not kept, so a later
// call may try again.
Result<const Procs*> load_procs();

// The same with the candidates named by the caller: tests name the copy in
// the source tree. Once a library is loaded this returns that one, whatever
// the candidates.
Result<const Procs*> load_procs(const std::vector<std::string>& candidates);

// The loaded table. Only code that holds a GPU object calls it, and there are
// none before a successful load, so calling it earlier is a broken invariant.
const Procs& procs();

}  // namespace orvessa::render::gpu
