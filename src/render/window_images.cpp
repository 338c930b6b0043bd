/*
 * Goes through acquire, clear, submit and present WINDOW_IMAGES times, presenting each image
 * before it asks for the next, and clears the kept picture along with the first one.
 */
#include "render/window_images.h"

#include "render/gpu/objects.h"
#include "render/renderer.h"

namespace orvessa::render {

using namespace gpu;

void fill_window_images(Renderer& r) {
  const Procs& p = procs();
  const auto clear = [](const CommandEncoder& encoder, WGPUTextureView view) {
    end_pass(begin_pass(encoder, "fill", view, &OPAQUE_BLACK));
  };
  for (uint32_t i = 0; i < WINDOW_IMAGES; ++i) {
    SurfaceFrame image = r.output.acquire();
    if (acquire_action(image.status) != AcquireAction::Draw || !image.texture) return;
    const TextureView view = create_view(image.texture);
    WGPUCommandEncoderDescriptor d;
    d.label = to_wgpu("fill");
    const CommandEncoder encoder(p.device_create_command_encoder(r.device.get(), &d));
    clear(encoder, view.get());
    // There is one kept picture, so the first round suffices; without one, only the window's image
    // is cleared.
    if (i == 0 && r.still_picture_view) clear(encoder, r.still_picture_view.get());
    submit(r.queue, encoder);
    r.output.present();
  }
}

}  // namespace orvessa::render
