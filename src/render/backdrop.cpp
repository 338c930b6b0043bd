#include "render/backdrop.h"

#include <cstring>

#include "render/gpu/objects.h"
#include "render/renderer.h"
#include "render/still_picture.h"

namespace orvessa::render {

using namespace gpu;

bool BackdropKey::same_as(const BackdropKey& o) const {
  return std::memcmp(&globals, &o.globals, sizeof(Globals)) == 0 && std::memcmp(&dso, &o.dso, sizeof(DsoU)) == 0 &&
         settings == o.settings && width == o.width && height == o.height && star_uploads == o.star_uploads &&
         stars_drawn == o.stars_drawn && deep_sky_uploads == o.deep_sky_uploads && skies_shown == o.skies_shown &&
         drawing == o.drawing;
}

BackdropUse BackdropChoice::next(const BackdropKey& now) {
  BackdropUse use = BackdropUse::Draw;
  if (kept_ && kept_->same_as(now)) {
    use = BackdropUse::Copy;
  } else if (last_ && last_->same_as(now)) {
    // Seen twice: likely to be seen again. A backdrop that changes every
    // frame is never copied aside.
    use = BackdropUse::DrawAndKeep;
    kept_ = now;
  }
  last_ = now;
  return use;
}

namespace {

BackdropKey backdrop_key(const Renderer& r, const Globals& written, const RenderFrame& frame) {
  BackdropKey k;
  k.globals = written;
  // Neither the clock nor the exposure reaches the backdrop's shaders: the
  // one turns the discs, the other settles for many frames after a trip.
  k.globals.params[0] = 0.0f;
  k.globals.params[1] = 0.0f;
  k.dso = frame.dso;
  k.settings = r.applied_settings;
  k.width = r.post.hdr_width;
  k.height = r.post.hdr_height;
  k.star_uploads = r.star_uploads;
  k.stars_drawn = r.stars_drawn;
  k.deep_sky_uploads = r.deep_sky_uploads;
  k.skies_shown = r.skies_shown;
  k.drawing = scene_pipelines(r);
  return k;
}

void prepare_backdrop(Renderer& r) {
  if (r.backdrop && r.backdrop_width == r.post.hdr_width && r.backdrop_height == r.post.hdr_height) return;
  r.backdrop.reset();
  WGPUTextureDescriptor d;
  d.label = to_wgpu("backdrop");
  d.usage = WGPUTextureUsage_CopySrc | WGPUTextureUsage_CopyDst;
  d.size = {r.post.hdr_width, r.post.hdr_height, 1};
  d.format = HDR_FORMAT;
  r.backdrop = Texture(procs().device_create_texture(r.device.get(), &d));
  r.backdrop_width = r.post.hdr_width;
  r.backdrop_height = r.post.hdr_height;
}

}  // namespace

BackdropUse choose_backdrop(Renderer& r, const Globals& written, const RenderFrame& frame) {
  if (!r.keeps_still_pictures) return BackdropUse::Draw;
  // A kept backdrop's key holds the size of "hdr" it was kept at, which is
  // the texture's: the texture is only made anew for one to keep.
  const BackdropUse use = r.backdrop_choice.next(backdrop_key(r, written, frame));
  if (use == BackdropUse::DrawAndKeep) prepare_backdrop(r);
  return use;
}

void encode_keep_backdrop(const Renderer& r, const CommandEncoder& encoder) {
  encode_copy_whole(encoder, r.post.hdr_texture.get(), r.backdrop.get(), r.backdrop_width, r.backdrop_height);
}

void encode_restore_backdrop(const Renderer& r, const CommandEncoder& encoder) {
  encode_copy_whole(encoder, r.backdrop.get(), r.post.hdr_texture.get(), r.backdrop_width, r.backdrop_height);
}

}  // namespace orvessa::render
