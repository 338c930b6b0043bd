#include "render/gpu/instance.h"

namespace orvessa::render::gpu {

Result<Instance> create_instance() {
  Result<const Procs*> loaded = load_procs();
  if (!loaded.ok()) return std::move(loaded).take_error();
  WGPUInstanceDescriptor descriptor;
  descriptor.capabilities.timedWaitAnyEnable = 1;
  // The program waits for one future at a time.
  descriptor.capabilities.timedWaitAnyMaxCount = 1;
  Instance instance((*loaded)->create_instance(&descriptor));
  if (!instance) return fail("The GPU library could not create an instance.");
  return instance;
}

}  // namespace orvessa::render::gpu
