/*
 * Fills the galaxy's cubemap a piece at a time, so that frames go on while a new sky is drawn.
 * With a sky worker, advance_sky_worker hands it one job per refresh and copies the rows it
 * returns into the refresh's cube, while draw_small_sky_band draws a coarse cube to show sooner.
 * Once the worker fails, the renderer's own queue takes over with bands timed by draw_timed_band.
 * Both ways share the Renderer's progress counters, and take_sky_camera decides when a waiting
 * camera may start a refresh anew.
 */
#include "render/sky_refresh.h"

#include <algorithm>

#include "base/log.h"
#include "render/frame_passes.h"
#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/sky_setup.h"

namespace orvessa::render {

using namespace gpu;

namespace {

constexpr const char* LOG_TARGET = "orvessa::render";

// The face is the texture's array layer, given as the origin's third coordinate. The rows are
// packed without padding, which a queue write allows: 512 texels of 8 bytes make 4096 bytes per
// row.
void write_rows(const Renderer& r, const GalaxyCube& cube, const SkyRows& rows) {
  WGPUTexelCopyTextureInfo destination;
  destination.texture = cube.texture.get();
  destination.origin = {0, rows.first_row, rows.face};
  WGPUTexelCopyBufferLayout layout;
  layout.bytesPerRow = rows.size * cube_texel_bytes(cube.format);
  layout.rowsPerImage = rows.rows;
  const WGPUExtent3D extent{rows.size, rows.rows, 1};
  procs().queue_write_texture(r.queue.get(), &destination, rows.texels.data(), rows.texels.size(), &layout, &extent);
}

// Whether the rows fit the cube they are for: the worker draws what the job
// said, so anything else is a fault of its own, dropped rather than written.
bool rows_fit(const SkyRows& rows, uint32_t texel_bytes) {
  // first_row is checked before the subtraction, which could otherwise wrap below zero. With size
  // 256 and first_row 192, 64 rows fit and 65 do not.
  return rows.face < CUBE_FACES && rows.rows > 0 && rows.first_row <= rows.size &&
         rows.rows <= rows.size - rows.first_row &&
         rows.texels.size() == uint64_t{rows.size} * rows.rows * texel_bytes;
}

}  // namespace

// Rows of an earlier refresh may still arrive after a restart; their job number no longer matches,
// and they are dropped.
void take_sky_rows(Renderer& r, const SkyRows& rows) {
  if (rows.job != r.sky_refresh || !rows_fit(rows, cube_texel_bytes(r.cube_format))) return;
  // The rows of a face come in order, face after face.
  if (rows.size != r.cube_size || rows.face != r.faces_done || rows.first_row != r.face_rows_done) return;
  write_rows(r, refresh_target(r), rows);
  r.face_rows_done += rows.rows;
  // The count meets the size exactly and cannot pass it, since rows_fit limits the rows to what is
  // left of the face.
  if (r.face_rows_done == rows.size) {
    ++r.faces_done;
    r.face_rows_done = 0;
  }
  if (r.faces_done >= CUBE_FACES) {
    finish_sky_refresh(r);
    log::debug(LOG_TARGET, "The sky of refresh {} is shown", r.sky_refresh);
  }
}

// A later camera replaces one still waiting. Without a worker or measured bands, a moved camera
// waits until the running refresh is complete; taking it at once would discard the faces drawn so
// far, and a camera in steady motion might never get a finished sky.
void take_sky_camera(Renderer& r, const RenderFrame& frame) {
  if (frame.sky_restart || frame.sky_moved) r.pending_sky = PendingSky{frame.sky_camera, frame.milky_way_brightness};
  if (frame.sky_restart || r.faces_done >= CUBE_FACES || r.band_pacing.measured || r.sky_worker) {
    if (r.pending_sky) {
      r.sky_camera = r.pending_sky->camera;
      r.sky_brightness = r.pending_sky->brightness;
      // The level follows from the new camera and the scale from that level, so both are set
      // before the refresh restarts with them.
      r.sky_level = sky_level_at(r.sky_camera);
      r.sky_scale = sky_scale_for(r.sky_level, r.sky_brightness);
      r.restart_sky_refresh();
    }
    r.pending_sky.reset();
  }
}

SkyDrawing refresh_drawing(const Renderer& r) {
  return SkyDrawing{r.sky_camera, r.sky_brightness * r.sky_scale, r.applied_settings.galaxy_steps,
                    r.applied_settings.distant_galaxies, r.deep_sky_shown};
}

void advance_sky_worker(Renderer& r) {
  if (!r.sky_worker) return;
  // Once the warm-up has compiled the galaxy's pipeline, the worker's own
  // compile finds it in the driver's cache.
  if (r.faces_done < CUBE_FACES && !r.sky_job_sent && r.cube_size > 0 && r.pipeline_warm(PipelineId::Galaxy)) {
    r.sky_worker->draw(
        SkyJob{r.sky_refresh, refresh_drawing(r), r.cube_size, coarse_cube_size(r.cube_size), r.faces_started});
    // The job carries the count from before this step, so each refresh handed over gets face
    // numbers of its own.
    r.faces_started += CUBE_FACES;
    r.sky_job_sent = true;
    log::debug(LOG_TARGET, "Sky refresh {} handed to the worker", r.sky_refresh);
  }
  for (;;) {
    Polled<SkyRows> polled = r.sky_worker->poll();
    if (polled.status == Poll::Empty) return;
    // A closed channel may carry no value, so the status is tested before the failure is read.
    if (polled.status == Poll::Closed || !polled.value->failure.empty()) {
      log::warn(LOG_TARGET, "The Milky Way is drawn between frames from now on: {}",
                polled.value ? polled.value->failure : std::string("the sky worker has ended."));
      // The frames go on from the face and row the worker had reached.
      r.sky_worker.reset();
      // The small sky is drawn only beside a worker, so a half-drawn one would never be completed.
      r.coarse_cube.reset();
      r.band_pacing = BandPacing::measured_on_cpu();
      return;
    }
    take_sky_rows(r, *polled.value);
  }
}

namespace {

// Submits a band of `texel_steps` alone, timed from the moment the queue has
// finished the frames before it to its own end, and sizes the next band of
// `pacing` by it.
void submit_timed_band(Renderer& r, const CommandEncoder& encoder, BandPacing& pacing, uint64_t texel_steps) {
  const CommandBuffer commands(procs().command_encoder_finish(encoder.get(), nullptr));
  const WGPUCommandBuffer raw = commands.get();
  Status idle = r.wait_until_idle();
  const double start = pacing.seconds();
  // Submitted even when the wait before it failed: the callers count the band's rows as drawn
  // either way, and only the timing is lost.
  procs().queue_submit(r.queue.get(), 1, &raw);
  if (idle.ok()) idle = r.wait_until_idle();
  // Unmeasured, the band leaves the next one's budget as it was.
  if (idle.ok()) {
    pacing.budget = measured_band_budget(pacing.budget, texel_steps, pacing.seconds() - start);
  } else {
    log::warn(LOG_TARGET, "The sky band could not be timed: {}", idle.error());
  }
}

}  // namespace

void draw_timed_band(Renderer& r) {
  const CommandEncoder encoder(procs().device_create_command_encoder(r.device.get(), nullptr));
  const std::optional<CubeBand> band = encode_cube_refresh(r, encoder);
  if (!band) return;
  submit_timed_band(r, encoder, r.band_pacing, band->texel_steps);
  // Finished only after the submit, since until then the last band is merely recorded.
  if (band->finished) finish_sky_refresh(r);
}

// Draws one band per call, and nothing once coarse_rows_done covers all faces. It waits for
// SMALL_SKY_AFTER_FRAMES presented frames after the refresh began.
void draw_small_sky_band(Renderer& r) {
  if (!r.sky_worker || r.cube_size == 0 || r.faces_done >= CUBE_FACES || !r.pipelines.galaxy ||
      !r.pipeline_warm(PipelineId::Galaxy) || r.frames_presented < r.sky_refresh_frame + SMALL_SKY_AFTER_FRAMES)
    return;
  const uint32_t size = coarse_cube_size(r.cube_size);
  if (r.coarse_rows_done >= uint64_t{CUBE_FACES} * size) return;
  if (!r.coarse_cube || r.coarse_cube->size != size) {
    // Released first, so that the old and the new cube do not exist at the same time.
    r.coarse_cube.reset();
    r.coarse_cube = create_galaxy_cubemap(r.device, size, r.cube_format);
  }
  // One counter runs through all faces: with 64 rows to a face, row 150 is row 22 of face 2.
  const uint32_t face = static_cast<uint32_t>(r.coarse_rows_done / size);
  const uint32_t first_row = static_cast<uint32_t>(r.coarse_rows_done % size);
  SkyDrawing drawing = refresh_drawing(r);
  drawing.galaxy_steps = std::min(drawing.galaxy_steps, SMALL_SKY_STEPS);
  const float steps = drawing.galaxy_steps;
  const uint32_t rows = cube_band_rows(size, steps, first_row, r.small_sky_pacing.budget);
  write_record(r.queue, r.face_uniforms[face], face_uniform(face, drawing, r.faces_started + face));
  const CommandEncoder encoder(procs().device_create_command_encoder(r.device.get(), nullptr));
  encode_galaxy_band(encoder, r.pipelines.galaxy, r.face_bind_groups[face], r.coarse_cube->face_views[face].get(),
                     size, first_row, rows);
  submit_timed_band(r, encoder, r.small_sky_pacing, band_texel_steps(size, steps, rows));
  r.coarse_rows_done += rows;
  if (r.coarse_rows_done < uint64_t{CUBE_FACES} * size) return;
  GalaxyCube small = std::move(*r.coarse_cube);
  // Moving the cube out leaves the optional still engaged, with a size that could match the next
  // refresh; the reset makes that refresh create a cube of its own.
  r.coarse_cube.reset();
  show_cube(r, std::move(small));
  log::debug(LOG_TARGET, "The small sky of refresh {} is shown", r.sky_refresh);
}

}  // namespace orvessa::render
