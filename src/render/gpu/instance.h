#pragma once
#include "base/result.h"
#include "render/gpu/handle.h"

namespace orvessa::render::gpu {

// Loads the GPU library if needed and creates an instance that can block in
// wait_for with a timeout (the library refuses timed waits otherwise).
Result<Instance> create_instance();

}  // namespace orvessa::render::gpu
