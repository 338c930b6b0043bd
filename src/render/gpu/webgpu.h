#pragma once
// The GPU layer's declarations in one include: the library's C interface as
// the program declares it, the loader and the owning wrappers.
#include "render/gpu/handle.h"
#include "render/gpu/library.h"
#include "render/gpu/webgpu_enums.h"
#include "render/gpu/webgpu_procs.h"
#include "render/gpu/webgpu_structs.h"
#include "render/gpu/webgpu_types.h"
