// The PNG writer: the exact container (signature, IHDR, one IDAT of stored
// deflate blocks, IEND), decoding by an independent decoder (libpng) pixel
// for pixel, and the thread body's file handling: a picture is written whole
// under a new name or not at all.
#include "render/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/splitmix.h"
#include "settings/warning_capture.h"
#include "support/system_faults.h"
#include "support/test_support.h"

namespace orvessa::render {
namespace {

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits a file into its chunks (after the signature), checking each length.
std::vector<Chunk> chunks_of(const std::vector<uint8_t>& file) {
  std::vector<Chunk> out;
  size_t at = 8;
  while (at < file.size()) {
    const uint32_t length = be32(file, at);
    EXPECT_LE(at + 12 + length, file.size()) << "chunk at " << at << " runs past the end";
    if (at + 12 + length > file.size()) break;
    out.push_back({std::string(file.begin() + at + 4, file.begin() + at + 8),
                   std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return out;
}

// The stored blocks of a zlib stream: each block's length and final flag.
struct Block {
  uint32_t length;
  bool final;
};
std::vector<Block> stored_blocks(const std::vector<uint8_t>& z) {
  std::vector<Block> blocks;
  size_t at = 2;
  while (at + 5 <= z.size()) {
    const uint8_t header = z[at];
    const uint32_t len = z[at + 1] | z[at + 2] << 8;
    const uint32_t nlen = z[at + 3] | z[at + 4] << 8;
    EXPECT_EQ(header & 0x06, 0) << "block type stored";
    EXPECT_EQ(len ^ nlen, 0xFFFFu) << "NLEN is the complement of LEN";
    blocks.push_back({len, (header & 1) != 0});
    at += 5 + len;
    if (header & 1) break;
  }
  EXPECT_EQ(at + 4, z.size()) << "the Adler-32 checksum ends the stream";
  return blocks;
}

std::vector<uint8_t> random_pixels(uint32_t width, uint32_t height, uint64_t seed) {
  std::vector<uint8_t> pixels(size_t{width} * height * 3);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(splitmix_next(seed) >> 56);
  return pixels;
}

std::vector<uint8_t> encode(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height) {
  Result<std::vector<uint8_t>> file = encode_png(pixels, width, height);
  EXPECT_TRUE(file.ok()) << file.error();
  return file.ok() ? *file : std::vector<uint8_t>();
}

TEST(Png, OnePixelFileIsExactlyThisLayout) {
  const std::vector<uint8_t> file = encode({255, 0, 0}, 1, 1);
  ASSERT_EQ(file.size(), 72u);
  const std::vector<uint8_t> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 8), signature);

  const std::vector<Chunk> chunks = chunks_of(file);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[1].data,
            (std::vector<uint8_t>{0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x03, 0x01,
                                  0x01, 0x00}));
  EXPECT_EQ(chunks[2].type, "IEND");
  const std::vector<uint8_t> iend = {0, 0, 0, 0, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 12, file.end()), iend);
  // The CRC of IHDR, as any PNG tool computes it for a 1 x 1 RGB header.
  EXPECT_EQ(be32(file, 8 + 8 + 13), 0x907753DEu);
}

TEST(Png, StoredBlocksSplitAt65535BytesInOneDataChunk) {
  struct Case {
    uint32_t width, height;
    std::vector<uint32_t> lengths;  // all but the last block are full
  };
  const Case cases[] = {
      {1456, 15, {65535}},        // exactly 65535 bytes: one final block
      {21845, 1, {65535, 1}},     // 65536 bytes
      {1920, 1080, {}},           // 6,221,880 bytes in 95 blocks
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = encode(std::vector<uint8_t>(size_t{c.width} * c.height * 3, 7), c.width,
                                             c.height);
    const std::vector<Chunk> chunks = chunks_of(file);
    ASSERT_EQ(chunks.size(), 3u);
    ASSERT_EQ(chunks[1].type, "IDAT") << "one data chunk, whatever the size";
    const std::vector<Block> blocks = stored_blocks(chunks[1].data);
    uint64_t total = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].final, i + 1 == blocks.size()) << "block " << i;
      if (i + 1 < blocks.size()) {
        EXPECT_EQ(blocks[i].length, 65535u) << "block " << i;
      }
      total += blocks[i].length;
    }
    const uint64_t data = (uint64_t{c.width} * 3 + 1) * c.height;
    EXPECT_EQ(total, data);
    if (!c.lengths.empty()) {
      std::vector<uint32_t> lengths;
      for (const Block& b : blocks) lengths.push_back(b.length);
      EXPECT_EQ(lengths, c.lengths);
    }
    if (c.width == 1920) {
      EXPECT_EQ(data, 6221880u);
      EXPECT_EQ(blocks.size(), 95u);
      EXPECT_EQ(blocks.back().length, 61590u);
    }
    // 63 bytes of framing, one filter byte a row, five bytes a block.
    EXPECT_EQ(file.size(), 63 + data + 5 * blocks.size());
  }
}

TEST(Png, LibpngDecodesEveryPixel) {
  struct Size {
    uint32_t width, height;
  };
  for (const Size s : {Size{1, 1}, Size{7, 3}, Size{1456, 15}, Size{21845, 1}, Size{301, 257}}) {
    const std::vector<uint8_t> pixels = random_pixels(s.width, s.height, s.width * 31 + s.height);
    const std::vector<uint8_t> file = encode(pixels, s.width, s.height);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&image, file.data(), file.size()), 0) << image.message;
    EXPECT_EQ(image.width, s.width);
    EXPECT_EQ(image.height, s.height);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(image.warning_or_error, 0u) << image.message;
    EXPECT_TRUE(decoded == pixels) << s.width << " x " << s.height << " decodes to other pixels";
  }
}

TEST(Png, RefusesTooFewPixels) {
  const std::vector<uint8_t> pixels(11);
  Result<std::vector<uint8_t>> file = encode_png(pixels, 2, 2);
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error(), "The image of 2 x 2 pixels needs 12 bytes but only 11 were given.");
  // More than enough is fine: only the first width x height x 3 bytes count.
  EXPECT_TRUE(encode_png(std::vector<uint8_t>(13), 2, 2).ok());
}

size_t entries(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Which file a name holds now.
platform::FileIdentity identity_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_dev, st.st_ino};
}

TEST(Png, WriterCreatesTheFolderAndNeverReplacesAPicture) {
  test::TempDir dir;
  const auto folder = dir / "Pictures" / "Orvessa";
  const auto path = folder / "orvessa-1700000000.png";
  const Result<WrittenPng> first = write_png(folder, random_pixels(4, 2, 1), path, 4, 2, PngName::NumberedIfTaken);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->path, path);
  EXPECT_EQ(first->identity, identity_of(path));
  const std::string first_bytes = test::read_text(path);
  EXPECT_EQ(first_bytes.substr(1, 3), "PNG");

  // A second screenshot within the same second takes the next name.
  const Result<WrittenPng> second =
      write_png(folder, random_pixels(3, 3, 2), path, 3, 3, PngName::NumberedIfTaken);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second->path, folder / "orvessa-1700000000-2.png");
  EXPECT_EQ(second->identity, identity_of(second->path));
  EXPECT_EQ(test::read_text(second->path).size(), 63 + 10 * 3 + 5u);
  EXPECT_EQ(test::read_text(path), first_bytes);

  // A video frame keeps its name: one already there is not replaced.
  const Result<WrittenPng> exact = write_png(folder, random_pixels(3, 3, 2), path, 3, 3, PngName::Exact);
  ASSERT_FALSE(exact.ok());
  EXPECT_EQ(exact.error(), "File exists");
  EXPECT_EQ(test::read_text(path), first_bytes);
  const Result<WrittenPng> frame =
      write_png(folder, random_pixels(3, 3, 2), folder / "frame_00001.png", 3, 3, PngName::Exact);
  ASSERT_TRUE(frame.ok()) << frame.error();
  EXPECT_EQ(frame->identity, identity_of(folder / "frame_00001.png"));
  EXPECT_EQ(entries(folder), 3u);

  // A folder that cannot be created (a file is in its way): the write fails
  // and says why to the caller, which alone logs it.
  test::WarningCapture warnings;
  test::write_text(dir / "blocker", "a file");
  const Result<WrittenPng> blocked =
      write_png(dir / "blocker" / "shots", random_pixels(1, 1, 3), dir / "blocker" / "shots" / "x.png", 1, 1);
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "Not a directory");
  const Result<WrittenPng> short_pixels = write_png(folder, {1, 2}, folder / "short.png", 1, 1);
  ASSERT_FALSE(short_pixels.ok());
  EXPECT_EQ(short_pixels.error(), "The image of 1 x 1 pixels needs 3 bytes but only 2 were given.");
  EXPECT_TRUE(warnings.lines().empty());
}

// A folder that cannot be made gives its own reason, not that of the write
// which would then find no folder: on a read-only home "Read-only file
// system", never "No such file or directory". A folder that is there is
// written into as before.
TEST(Png, AFolderThatCannotBeMadeSaysWhy) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "home" / "Pictures");
  const test::ReadOnlyFolder read_only(dir / "home");
  const auto folder = dir / "home" / "Pictures" / "Orvessa";
  for (const PngName naming : {PngName::NumberedIfTaken, PngName::Exact}) {
    const Result<WrittenPng> written =
        write_png(folder, random_pixels(2, 2, 4), folder / "orvessa-1700000000.png", 2, 2, naming);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "Read-only file system");
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// A disk that fills up, or a device that fails, part-way through a picture:
// the file is not left behind (nor a temporary one), an earlier picture of
// the same name is untouched, and the failure names the system's reason.
TEST(Png, AFailedWriteLeavesNoFileAndSaysWhy) {
  struct Case {
    const char* what;
    uint64_t room;  // bytes the folder still takes
    int error;
    const char* reason;
  };
  // A 301 x 257 image is a file of 232,411 bytes.
  const Case cases[] = {
      {"a full disk", 0, ENOSPC, "No space left on device"},
      {"a disk that fills up part-way", 100003, ENOSPC, "No space left on device"},
      {"a device that fails at a chosen byte", 70001, EIO, "Input/output error"},
      {"one byte short", 232410, ENOSPC, "No space left on device"},
  };
  for (const Case& c : cases) {
    for (const PngName naming : {PngName::NumberedIfTaken, PngName::Exact}) {
      SCOPED_TRACE(std::string(c.what) + (naming == PngName::Exact ? ", video frame" : ", screenshot"));
      test::TempDir dir;
      const auto folder = dir / "shots";
      const auto earlier = folder / "orvessa-1700000000.png";
      ASSERT_TRUE(write_png(folder, random_pixels(2, 2, 5), earlier, 2, 2).ok());
      const std::string earlier_bytes = test::read_text(earlier);
      const auto target = naming == PngName::Exact ? folder / "frame_00001.png" : earlier;

      test::FileWriteFaults::Plan plan;
      plan.room = c.room;
      plan.error = c.error;
      Result<WrittenPng> written = Err{};
      {
        test::FileWriteFaults faults(folder, plan);
        written = write_png(folder, random_pixels(301, 257, 6), target, 301, 257, naming);
        EXPECT_GE(faults.failed_writes(), 1u);
      }
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error(), c.reason);
      EXPECT_EQ(entries(folder), 1u) << "only the earlier picture";
      EXPECT_EQ(test::read_text(earlier), earlier_bytes);
    }
  }
}

TEST(Png, WriterThreadReportsOnlyOnceTheFileIsWritten) {
  test::TempDir dir;
  auto [tx, rx] = make_channel<std::pair<std::string, size_t>>();
  const auto path = dir / "shots" / "frame_00001.png";
  // Named in an init-capture: clang 14 cannot capture a structured binding.
  auto report = [sender = tx, path](const Result<WrittenPng>& outcome) {
    sender.send({outcome.ok() ? "ok" : outcome.error(), test::read_text(path).size()});
  };
  start_png_writer(dir / "shots", random_pixels(5, 5, 9), path, 5, 5, PngName::Exact, report);
  std::optional<std::pair<std::string, size_t>> done = rx.recv();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->first, "ok");
  EXPECT_EQ(done->second, 63 + 16 * 5 + 5u);  // the whole file was there when it answered

  test::write_text(dir / "blocker", "a file");
  start_png_writer(dir / "blocker" / "x", random_pixels(1, 1, 3), dir / "blocker" / "x" / "y.png", 1, 1,
                   PngName::Exact, report);
  done = rx.recv();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->first, "Not a directory");
}

}  // namespace
}  // namespace orvessa::render
