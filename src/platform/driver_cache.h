#pragma once
// The GPU driver's own on-disk shader cache, which the program cannot read
// but must notice being emptied: what the shader warm-up put there is gone
// then, and the warm-up is needed again.
#include <string>

namespace orvessa::platform {

// A text that changes when the on-disk shader cache of Mesa's drivers (the
// software driver's included) is removed or made anew: for each of the
// folders Mesa keeps that cache in (one per kind of cache), its path and the
// folder's and its index file's identity (device, inode, birth), or
// "absent"; "disabled" when MESA_SHADER_CACHE_DISABLE (or, while that is not
// set, MESA_GLSL_CACHE_DISABLE) switches it off. The folders are where Mesa
// 25 makes them: in MESA_SHADER_CACHE_DIR, else MESA_GLSL_CACHE_DIR, else
// XDG_CACHE_HOME, else $HOME/.cache, else the password database's home
// joined with ".cache", the first of these variables that is set counting
// even when it is empty or relative. It stays the same while the cache is
// only used and grows.
std::string gpu_driver_cache_identity();

}  // namespace orvessa::platform
