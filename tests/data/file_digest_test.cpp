#include "data/file_digest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/test_support.h"

namespace orvessa {
namespace {

using test::TempDir;

Result<std::string> digest_of(const std::filesystem::path& path, size_t piece,
                              const std::function<bool()>& before_piece = {}) {
  const platform::File file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  return sha256_of_open_file(file.fd(), piece, before_piece);
}

// Published SHA-256 values (FIPS 180-2 appendix B for "abc" and the million
// a's; the empty text's is the well-known e3b0...), read in pieces that end
// inside the file, exactly at its end and past it.
TEST(FileDigest, KnownDigestsWhateverThePieces) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>((i * 7 + 3) % 251);
  struct Case {
    std::string text;
    const char* sha256;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Worked out with Python's hashlib: bytes (7 i + 3) mod 251 for i below 10,000.
      {bytes, "96c3dca16c772bef5b8ef2ae71f2766b3ecc190e6d6ed9c87fc6cf8e74a6453f"},
  };
  for (const Case& c : cases) {
    test::write_text(dir / "f", c.text);
    for (const size_t piece : {size_t{7}, size_t{4096}, c.text.size() + (c.text.empty() ? 1 : 0), size_t{1} << 20}) {
      const Result<std::string> digest = digest_of(dir / "f", piece);
      ASSERT_TRUE(digest.ok()) << digest.error();
      EXPECT_EQ(*digest, c.sha256) << c.text.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(FileDigest, AskedBeforeEachPieceAndStopped) {
  TempDir dir;
  test::write_text(dir / "f", std::string(10'000, 'x'));
  int asked = 0;
  const Result<std::string> whole = digest_of(dir / "f", 4096, [&] { return ++asked > 0; });
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(asked, 3) << "pieces of 4,096, 4,096 and 1,808 bytes";
  asked = 0;
  const Result<std::string> stopped = digest_of(dir / "f", 4096, [&] { return ++asked < 2; });
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "") << "a stop is no read error";
  EXPECT_EQ(asked, 2);
  // A read that fails gives the system's text.
  const Result<std::string> folder = digest_of(dir.path(), 4096);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory");
}

}  // namespace
}  // namespace orvessa
