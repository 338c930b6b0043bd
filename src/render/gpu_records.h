#pragma once
// Records the renderer uploads to GPU buffers. Plain structs whose sizes and
// offsets are the buffer formats of the shaders, checked below.
#include <array>
#include <cstddef>

namespace orvessa::render {

using Vec4f = std::array<float, 4>;

// One deep-sky sprite of the "deep sky" pass (vertex buffer, stride 64, per instance).
struct Inst {
  Vec4f pos_r;     // position relative to the Sun (light-years, galactic axes); radius in light-years
  Vec4f u1_kind;   // first in-plane unit axis (major axis); shape code as a float
  Vec4f u2_ratio;  // second unit axis (galaxies tilted to their seen axis ratio); axis ratio b/a
  Vec4f params;    // radiance; seed 0-999; barred flag 0 or 1; 0
};
static_assert(sizeof(Inst) == 64);
static_assert(offsetof(Inst, pos_r) == 0);
static_assert(offsetof(Inst, u1_kind) == 16);
static_assert(offsetof(Inst, u2_ratio) == 32);
static_assert(offsetof(Inst, params) == 48);

}  // namespace orvessa::render
