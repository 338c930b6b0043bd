#pragma once
// Screenshots and flight-path video frames as PNG files: 8-bit RGB, no
// filtering, one IDAT chunk holding a zlib stream of stored (uncompressed)
// deflate blocks. Encoding costs no compression time and the file is a fixed
// function of the pixels.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/create_new_file.h"
#include "platform/paths.h"

namespace orvessa::render {

// Appends one chunk: the data length (u32 big-endian), the four type bytes,
// the data, and the CRC-32 of type and data (u32 big-endian).
void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);

// The whole file for an image of `width` x `height` RGB pixels (rows from the
// top, no padding; `pixels` holds at least width x height x 3 bytes). Fails
// with a sentence when the pixels are too few or the image data would not fit
// in one chunk.
Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height);

// How the writer names its file: exactly as asked (a video frame), or, when
// that name is taken, with "-2", "-3", ... before the extension (a screenshot).
enum class PngName { Exact, NumberedIfTaken };

// A picture on disk: the name it was given, and which file the writer made.
struct WrittenPng {
  platform::Path path;
  platform::FileIdentity identity;
};

// The writer thread's body: creates `folder` with its parents, encodes the
// image and writes it as a new file: it is flushed to disk and then given its
// name, so a failed write (a full disk) leaves no file behind, and a file
// already at the name is never replaced. The file written, or the system's
// reason it was not (the folder's own when the folder could not be made).
// Nothing is logged here: the caller says once what a failure means (one
// line for a screenshot, one for a whole video).
Result<WrittenPng> write_png(platform::Path folder, std::vector<uint8_t> pixels, platform::Path path, uint32_t width,
                             uint32_t height, PngName naming = PngName::Exact);

// Starts an unnamed, detached worker thread running write_png with its own
// copies of everything. `done` (when given) runs on that thread with the
// outcome once the file is written or the write failed, so the caller learns
// of it only then.
void start_png_writer(platform::Path folder, std::vector<uint8_t> pixels, platform::Path path, uint32_t width,
                      uint32_t height, PngName naming,
                      std::function<void(const Result<WrittenPng>&)> done = {});

}  // namespace orvessa::render
