#pragma once
// The galaxy background cube map and its refresh: the renderer draws the
// cube a band of texel rows per frame, face after face, into a second cube
// that takes the place of the shown one once all six faces are done, so the
// sky on screen is always one whole refresh. Until the shown cube has held a
// whole sky there is nothing on it to keep: the first refresh draws straight
// into it, and each face shows as it is drawn.
#include <array>
#include <cstdint>
#include <functional>

#include "astro/galaxy_model.h"
#include "render/gpu/handle.h"
#include "render/gpu_records.h"

namespace orvessa::render {

inline constexpr uint32_t CUBE_FACES = 6;

struct GalaxyCube {
  std::array<gpu::TextureView, CUBE_FACES> face_views;  // "cube face": layer i, faces +X, -X, +Y, -Y, +Z, -Z
  gpu::Texture texture;                                 // "galaxy cube": size x size, 6 layers, `format`
  gpu::TextureView cube_view;                           // "cube view": the whole texture as a cube
  uint32_t size = 0;                                    // edge in texels
  gpu::WGPUTextureFormat format = gpu::WGPUTextureFormat::RGBA16Float;
};

// The texel format of both cubes: packed 32-bit floats where the device can
// draw into them, so that the shown cube and the one being drawn together
// take the memory of one cube of 64-bit texels; 64-bit texels otherwise.
gpu::WGPUTextureFormat cube_format(bool rg11b10_renderable);

// Bytes of one texel of a cube in `format` (one of cube_format's).
uint32_t cube_texel_bytes(gpu::WGPUTextureFormat format);

// GPU memory of one cube of edge `size` in `format`, in bytes (no mipmaps).
uint64_t cube_bytes(uint32_t size, gpu::WGPUTextureFormat format);

// The world axes of one face's render: its +x and +y clip axes and the
// direction through its centre (the usual cube-map orientation).
struct FaceBasis {
  std::array<float, 3> right;
  std::array<float, 3> up;
  std::array<float, 3> fwd;
};
inline constexpr std::array<FaceBasis, CUBE_FACES> FACE_BASES = {{
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},    // +X
    {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},    // -X
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},    // +Y
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // -Y
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // +Z
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // -Z
}};

// A new galaxy cube of edge `size` (texels, above 0) in `format`: the
// texture, its six face views (layers +X, -X, +Y, -Y, +Z, -Z) and the cube
// view. A new texture reads as zero, so the cube is black until drawn,
// either by the face pass or by rows written into it.
GalaxyCube create_galaxy_cubemap(const gpu::Device& device, uint32_t size,
                                 gpu::WGPUTextureFormat format = gpu::WGPUTextureFormat::RGBA16Float);

// What one refresh draws, the same for each face and band of it.
struct SkyDrawing {
  Vec4f camera{};           // galactocentric light-years; the resolved stars' radius (light-years)
  float brightness = 0.0f;  // the Milky Way brightness of the faces, held under the ceiling
  float galaxy_steps = 128.0f;
  bool distant_galaxies = true;
  bool deep_sky_shown = false;
};

// The sky's radiance at brightness 1 as a refresh from `camera` (the face
// shader's: galactocentric light-years and the resolved stars' radius) draws it.
SkyLevel sky_level_at(const Vec4f& camera);

// The factor on the Milky Way brightness of a sky of radiance `level`: 1
// where its mean at `brightness` stays under SKY_CEILING, less where it would not.
float sky_scale_for(const SkyLevel& level, float brightness);
// The same for a refresh from `camera`.
float sky_scale(const Vec4f& camera, float brightness);

// The uniform of face `face` (0 to 5) for `drawing`; `faces_started`
// seeds the jitter of the ray marches.
Face face_uniform(uint32_t face, const SkyDrawing& drawing, uint32_t faces_started);

// Encodes rows first_row to first_row + rows - 1 of the face `view` (edge
// `size`) with the "galaxy" pipeline and the face's bind group, whose
// uniform the caller has written: a pass "galaxy face" that clears the whole
// face when the band starts at row 0 and keeps the rows above otherwise,
// restricted to the band by a scissor rectangle.
void encode_galaxy_band(const gpu::CommandEncoder& encoder, const gpu::RenderPipeline& pipeline,
                        const gpu::BindGroup& face_group, gpu::WGPUTextureView view, uint32_t size,
                        uint32_t first_row, uint32_t rows);

// Texel-steps one frame may spend on the cube: 2^25.
inline constexpr uint64_t CUBE_BAND_BUDGET = 33554432;

// Rows of the next band: budget / (size x ceil(max(steps, 1))), at least 1,
// and never past the face's last row.
uint32_t cube_band_rows(uint32_t size, float galaxy_steps, uint32_t rows_done, uint64_t budget = CUBE_BAND_BUDGET);

// Texel-steps of `rows` rows of a face of edge `size` at `galaxy_steps`
// (counted as in cube_band_rows).
uint64_t band_texel_steps(uint32_t size, float galaxy_steps, uint32_t rows);

// On a device that renders on the CPU the fixed budget takes seconds a
// frame. There each band is timed, and the next one is sized by the measured
// cost of the last to take about this long:
inline constexpr double MEASURED_BAND_SECONDS = 0.025;
// The first band there, before any has been timed: about 13 ms on a
// software driver using eight cores.
inline constexpr uint64_t FIRST_MEASURED_BUDGET = uint64_t{1} << 18;

// The budget of the band after one of `last_texel_steps` that took
// `last_seconds` under `last_budget`: what takes MEASURED_BAND_SECONDS at
// that rate, at most twice the last band (its budget, or the row it drew
// when that was more; the next rows may cost more, toward the disc) and at
// most CUBE_BAND_BUDGET. A band that was not
// measured (no time, no steps) leaves the budget as it was.
uint64_t measured_band_budget(uint64_t last_budget, uint64_t last_texel_steps, double last_seconds);

// How the refresh sizes its bands: the fixed budget, or on a device that
// renders on the CPU the measured one.
struct BandPacing {
  bool measured = false;
  uint64_t budget = CUBE_BAND_BUDGET;  // texel-steps of the next band
  std::function<double()> seconds;     // times a measured band; a test may replace it

  // The pacing of a device that renders on the CPU, timed with the steady clock.
  static BandPacing measured_on_cpu();
};

}  // namespace orvessa::render
