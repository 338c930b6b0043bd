#include "render/png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "platform/create_new_file.h"
#include "platform/process.h"

namespace orvessa::render {

namespace {

constexpr std::array<uint8_t, 8> SIGNATURE = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t STORED_BLOCK_MAX = 65535;
// A chunk's length field holds at most 2^31 - 1.
constexpr uint64_t CHUNK_DATA_MAX = 0x7FFFFFFF;

void put_u32_be(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

uint64_t stored_block_count(uint64_t data_bytes) {
  return data_bytes == 0 ? 1 : (data_bytes + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX;
}

// Opens a chunk at the end of `out`: a length to fill in and the type. Returns
// where the chunk starts.
size_t begin_chunk(std::vector<uint8_t>& out, std::string_view type) {
  const size_t start = out.size();
  put_u32_be(out, 0);
  out.insert(out.end(), type.begin(), type.end());
  return start;
}

// Closes the chunk begun at `start`: its data length, then the CRC-32 of its
// type and data.
void end_chunk(std::vector<uint8_t>& out, size_t start) {
  const size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) out[start + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  uLong crc = crc32_z(0, nullptr, 0);
  crc = crc32_z(crc, out.data() + start + 4, out.size() - start - 4);
  put_u32_be(out, static_cast<uint32_t>(crc));
}

// Appends the zlib stream of the image data (a filter byte 0 before each
// row) in stored blocks of at most 65535 bytes, only the last one final.
void put_zlib_stored(std::vector<uint8_t>& z, std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
  const uint64_t row_bytes = uint64_t{width} * 3;
  const uint64_t data_bytes = (row_bytes + 1) * height;
  z.push_back(0x78);
  z.push_back(0x01);

  uint64_t left_in_block = 0;  // data bytes still to go into the open block
  uint64_t written = 0;        // data bytes written so far
  uLong adler = adler32_z(0, nullptr, 0);
  // Copies data bytes into the stream, opening a block whenever one is full.
  auto put_data = [&](const uint8_t* bytes, uint64_t n) {
    adler = adler32_z(adler, bytes, n);
    while (n > 0) {
      if (left_in_block == 0) {
        const uint64_t len = std::min<uint64_t>(STORED_BLOCK_MAX, data_bytes - written);
        const bool last = written + len == data_bytes;
        z.push_back(last ? 0x01 : 0x00);
        z.push_back(static_cast<uint8_t>(len));
        z.push_back(static_cast<uint8_t>(len >> 8));
        z.push_back(static_cast<uint8_t>(~len));
        z.push_back(static_cast<uint8_t>(~len >> 8));
        left_in_block = len;
      }
      const uint64_t take = std::min(n, left_in_block);
      z.insert(z.end(), bytes, bytes + take);
      bytes += take;
      n -= take;
      left_in_block -= take;
      written += take;
    }
  };

  if (data_bytes == 0) {
    const std::array<uint8_t, 5> empty_final = {0x01, 0x00, 0x00, 0xFF, 0xFF};
    z.insert(z.end(), empty_final.begin(), empty_final.end());
  }
  const uint8_t filter_none = 0;
  for (uint32_t row = 0; row < height; ++row) {
    put_data(&filter_none, 1);
    put_data(pixels.data() + row * row_bytes, row_bytes);
  }
  put_u32_be(z, static_cast<uint32_t>(adler));
}

}  // namespace

void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data) {
  const size_t start = begin_chunk(out, type);
  out.insert(out.end(), data.begin(), data.end());
  end_chunk(out, start);
}

Result<std::vector<uint8_t>> encode_png(std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
  // width x height fits in 64 bits; three times it might not, so compare by division.
  if (uint64_t{width} * height > pixels.size() / 3) {
    return fail(fmt::format("The image of {} x {} pixels needs {} bytes but only {} were given.", width, height,
                            uint64_t{width} * height * 3, pixels.size()));
  }
  const uint64_t data_bytes = (uint64_t{width} * 3 + 1) * height;
  const uint64_t zlib_bytes = 2 + stored_block_count(data_bytes) * 5 + data_bytes + 4;
  if (zlib_bytes > CHUNK_DATA_MAX) {
    return fail(fmt::format("An image of {} x {} pixels is too large for a PNG file of one data chunk.", width,
                            height));
  }

  std::vector<uint8_t> ihdr;
  put_u32_be(ihdr, width);
  put_u32_be(ihdr, height);
  ihdr.push_back(8);  // bit depth
  ihdr.push_back(2);  // colour type: truecolour RGB
  ihdr.push_back(0);  // compression method
  ihdr.push_back(0);  // filter method
  ihdr.push_back(0);  // interlace method

  // One buffer for the whole file: the stream is written straight into the
  // data chunk, never copied.
  std::vector<uint8_t> file;
  file.reserve(SIGNATURE.size() + 3 * 12 + ihdr.size() + zlib_bytes);
  file.insert(file.end(), SIGNATURE.begin(), SIGNATURE.end());
  write_png_chunk(file, "IHDR", ihdr);
  const size_t idat = begin_chunk(file, "IDAT");
  put_zlib_stored(file, pixels, width, height);
  end_chunk(file, idat);
  write_png_chunk(file, "IEND", {});
  return file;
}

Result<WrittenPng> write_png(platform::Path folder, std::vector<uint8_t> pixels, platform::Path path, uint32_t width,
                             uint32_t height, PngName naming) {
  // A folder that cannot be made is the reason the picture cannot be saved:
  // the write that would follow only finds the folder missing (on a
  // read-only home, "No such file or directory" for "Read-only file system").
  std::error_code folder_error;
  std::filesystem::create_directories(folder, folder_error);
  if (folder_error) return fail(folder_error.message());
  Result<std::vector<uint8_t>> file = encode_png(pixels, width, height);
  if (!file.ok()) return std::move(file).take_error();
  const std::string_view bytes(reinterpret_cast<const char*>(file->data()), file->size());
  platform::CreatedFile written = naming == PngName::NumberedIfTaken
                                       ? platform::create_new_file_numbered(path, bytes)
                                       : platform::create_new_file_at(path, bytes);
  if (written.error) return fail(written.error->code.message());
  return WrittenPng{std::move(written.path), written.identity};
}

void start_png_writer(platform::Path folder, std::vector<uint8_t> pixels, platform::Path path, uint32_t width,
                      uint32_t height, PngName naming, std::function<void(const Result<WrittenPng>&)> done) {
  platform::spawn_worker_thread([folder = std::move(folder), pixels = std::move(pixels), path = std::move(path),
                                 width, height, naming, done = std::move(done)]() mutable {
    const Result<WrittenPng> outcome =
        write_png(std::move(folder), std::move(pixels), std::move(path), width, height, naming);
    if (done) done(outcome);
  });
}

}  // namespace orvessa::render
