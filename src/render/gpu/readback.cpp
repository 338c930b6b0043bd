/*
 * Brings GPU texels into ordinary memory. The path runs from read_texture, which sizes a buffer
 * and records a copy, through submit on the queue, to read_mapped_buffer, which maps that buffer
 * and lends its bytes to a callback that packs the rows into an Image. Two row strides exist side
 * by side: the padded pitch inside the buffer and the tight width * 4 inside the Image, and mixing
 * them up skews the picture. The copy has to be submitted before the mapping is requested, since
 * the mapping is what waits for it. Each stage reports its own failure, and the first one ends the
 * read.
 */
#include "render/gpu/readback.h"

#include <cstring>

#include <fmt/format.h>

#include "render/gpu/objects.h"
#include "render/gpu/wait.h"

namespace orvessa::render::gpu {
namespace {

// Accepts only layouts with four 8-bit channels, because read_texture and Image::texel work with a
// fixed 4 bytes per texel. Other formats of the same size, such as R32Float or RGB10A2Unorm, are
// refused too, since their bytes are not four separate 8-bit channels. A format added here must
// keep both properties.
bool is_four_byte_format(WGPUTextureFormat format) {
  switch (format) {
    case WGPUTextureFormat::RGBA8Unorm:
    case WGPUTextureFormat::RGBA8UnormSrgb:
    case WGPUTextureFormat::BGRA8Unorm:
    case WGPUTextureFormat::BGRA8UnormSrgb: return true;
    default: return false;
  }
}

}  // namespace

// Only records the copy; no bytes move until the encoder's commands are submitted. The caller must
// have made the buffer large enough for height rows of row_pitch bytes, as read_texture does.
void encode_texture_copy(const CommandEncoder& encoder, WGPUTexture texture, const Buffer& buffer, uint32_t width,
                         uint32_t height, uint32_t row_pitch) {
  WGPUTexelCopyTextureInfo source;
  source.texture = texture;
  WGPUTexelCopyBufferInfo destination;
  destination.buffer = buffer.get();
  // WebGPU requires this pitch to be a multiple of 256 for texture copies of more than one row, so
  // a caller should take it from padded_bytes_per_row rather than from width * 4.
  destination.layout.bytesPerRow = row_pitch;
  destination.layout.rowsPerImage = height;
  // A depth of 1 copies a single layer, which is why rowsPerImage can simply equal the height.
  const WGPUExtent3D extent{width, height, 1};
  procs().command_encoder_copy_texture_to_buffer(encoder.get(), &source, &destination, &extent);
}

// Blocks the calling thread until the mapping is answered, and runs `read` at most once, on that
// same thread. On any failure `read` is not called, so whatever it was to fill stays as the caller
// left it.
Status read_mapped_buffer(const Instance& instance, const Buffer& buffer, uint64_t size,
                          const std::function<void(const uint8_t* bytes)>& read) {
  const Procs& p = procs();
  // Shared ownership matters here: the callback holds its own reference, so when the wait below
  // times out and this function returns, a late answer still has somewhere to be written.
  auto answer = std::make_shared<StatusAnswer<WGPUMapAsyncStatus>>();
  // The mapping completes only after work already submitted that uses this buffer has finished, so
  // no separate wait_for_queue is needed between the copy and this request.
  const WGPUFuture future =
      p.buffer_map_async(buffer.get(), WGPUMapMode_Read, 0, size, wait_any_callback(on_status_answer<WGPUMapAsyncStatus>, answer));
  if (Status waited = wait_for(instance, future, READBACK_TIMEOUT, "the read-back"); !waited.ok()) {
    return waited;
  }
  // A successful wait only says that the request was answered, not that it succeeded; a mapping
  // that was refused or aborted is told apart here by its own status.
  if (!answer->answered || answer->status != WGPUMapAsyncStatus::Success) {
    return fail(fmt::format("The read-back buffer could not be mapped: {}",
                            answer->message.empty() ? "no reason given." : answer->message));
  }
  const auto* mapped = static_cast<const uint8_t*>(p.buffer_get_const_mapped_range(buffer.get(), 0, size));
  if (!mapped) {
    // The buffer is already mapped at this point, so this failure path has to unmap it just as the
    // normal path does.
    p.buffer_unmap(buffer.get());
    return fail("The mapped read-back buffer could not be read.");
  }
  // The pointer is valid only until the unmap below, so `read` must copy what it needs and must
  // not keep the address.
  read(mapped);
  p.buffer_unmap(buffer.get());
  return {};
}

// Integer division rounds down, so adding align - 1 first turns it into rounding up. With an
// alignment of 256, a row of 100 texels at 4 bytes is 400 bytes, and (400 + 255) / 256 * 256 gives
// 512. A row of 64 texels is exactly 256 bytes and stays 256, because a row that is already
// aligned gets no extra padding.
uint64_t padded_bytes_per_row(uint32_t width, uint32_t bytes_per_texel) {
  // Widening the width before the multiplication makes the product 64-bit; multiplying two
  // uint32_t values first could wrap.
  const uint64_t row = uint64_t{width} * bytes_per_texel;
  const uint64_t align = WGPU_COPY_BYTES_PER_ROW_ALIGNMENT;
  return (row + align - 1) / align * align;
}

// Synchronous from the caller's view: it submits its own command buffer and blocks until the bytes
// have arrived or READBACK_TIMEOUT has passed. The read-back buffer is created for each call and
// released on return, so nothing is kept between calls.
Result<Image> read_texture(const Instance& instance, const Device& device, const Queue& queue, WGPUTexture texture) {
  const Procs& p = procs();
  // Size and format are asked of the texture itself, so the caller cannot pass values that
  // disagree with it.
  const uint32_t width = p.texture_get_width(texture);
  const uint32_t height = p.texture_get_height(texture);
  const WGPUTextureFormat format = p.texture_get_format(texture);
  if (!is_four_byte_format(format)) {
    return fail(fmt::format("Texture format {} cannot be read back; only RGBA8 and BGRA8 can.",
                            static_cast<uint32_t>(format)));
  }
  const uint64_t row_pitch = padded_bytes_per_row(width, 4);
  // bytesPerRow is a 32-bit field, so the padded pitch must fit in it. The limit is tested after
  // padding: a width of 1073741823 gives a row of 4294967292 bytes, which still fits, but its
  // pitch rounds up to 4294967296, which does not.
  if (row_pitch > UINT32_MAX) return fail(fmt::format("A texture {} texels wide is too wide to read back.", width));
  // The pitch is below 2^32 after the check above and the height is 32-bit, so this 64-bit product
  // cannot overflow. The last row is counted with its padding as well.
  const uint64_t size = row_pitch * height;

  WGPUBufferDescriptor buffer_descriptor;
  buffer_descriptor.label = to_wgpu("read-back");
  // WebGPU allows map-read usage to be combined only with copy destination, so the texture has to
  // be copied into a buffer like this one and this buffer can serve nothing else.
  buffer_descriptor.usage = WGPUBufferUsage_CopyDst | WGPUBufferUsage_MapRead;
  buffer_descriptor.size = size;
  Buffer buffer(p.device_create_buffer(device.get(), &buffer_descriptor));
  if (!buffer) return fail(fmt::format("The GPU library could not create a {} byte read-back buffer.", size));

  WGPUCommandEncoderDescriptor encoder_descriptor;
  encoder_descriptor.label = to_wgpu("read-back");
  CommandEncoder encoder(p.device_create_command_encoder(device.get(), &encoder_descriptor));
  // The narrowing cast loses nothing because a pitch above UINT32_MAX was refused earlier.
  encode_texture_copy(encoder, texture, buffer, width, height, static_cast<uint32_t>(row_pitch));
  // Must come before the mapping request: a buffer that is mapped or waiting to be mapped may not
  // be used by a submission, and the mapping would otherwise not wait for this copy.
  submit(queue, encoder);

  // Allocated at the tight size, without row padding, and with the arithmetic widened to size_t
  // before multiplying.
  Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 4)};
  const size_t row_bytes = size_t{width} * 4;
  // Capturing the locals by reference works because read_mapped_buffer calls the lambda before it
  // returns and hands it to nobody else.
  Status read = read_mapped_buffer(instance, buffer, size, [&](const uint8_t* mapped) {
    for (uint32_t y = 0; y < height; ++y) {
      // Source and destination advance by different strides. For a texture 100 texels wide, row 2
      // is read from byte 1024 of the mapping (2 * 512) and written to byte 800 of the image (2 *
      // 400); 400 bytes are copied and the 112 bytes of padding are left behind.
      std::memcpy(image.texels.data() + y * row_bytes, mapped + y * row_pitch, row_bytes);
    }
  });
  if (!read.ok()) return std::move(read).take_error();
  return image;
}

}  // namespace orvessa::render::gpu
