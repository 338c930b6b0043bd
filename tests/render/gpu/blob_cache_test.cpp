#include "render/gpu/blob_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace orvessa::render::gpu {
namespace {

namespace fs = std::filesystem;

std::string load_all(const BlobCache& cache, const std::string& key) {
  const size_t size = cache.load(key, nullptr, 0);
  std::string value(size, '\0');
  if (size > 0) {
    EXPECT_EQ(cache.load(key, value.data(), value.size()), size);
  }
  return value;
}

std::vector<fs::path> entries(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path());
  return files;
}

TEST(BlobCache, KeepsEntriesBetweenRunsAndAnswersOnlyTheirOwnKey) {
  test::TempDir dir;
  const fs::path folder = dir / "cache";
  const std::string key(300, 'k');  // longer than any file name
  const std::string value = std::string("spirv\0bytes", 11);
  {
    const BlobCache first(folder);
    EXPECT_EQ(first.load(key, nullptr, 0), 0u);
    first.store(key, value);
  }
  const BlobCache next(folder);  // a later start
  EXPECT_EQ(load_all(next, key), value);
  // Too little room: the size only, nothing written.
  std::string small(4, 'x');
  EXPECT_EQ(next.load(key, small.data(), small.size()), value.size());
  EXPECT_EQ(small, "xxxx");
  // A key that differs in its last byte, or is a prefix, finds nothing.
  EXPECT_EQ(next.load(key.substr(0, 299) + "j", nullptr, 0), 0u);
  EXPECT_EQ(next.load(key.substr(0, 299), nullptr, 0), 0u);
  // A newer value replaces the old one whole.
  next.store(key, "v2");
  EXPECT_EQ(load_all(next, key), "v2");
  EXPECT_EQ(entries(folder).size(), 1u);
}

TEST(BlobCache, AFileThatDoesNotHoldItsEntryWholeIsAMiss) {
  test::TempDir dir;
  const BlobCache cache(dir.path());
  cache.store("a", "value of a");
  const fs::path file_a = entries(dir.path()).at(0);
  cache.store("b", "value of b");
  fs::path file_b;
  for (const fs::path& p : entries(dir.path())) {
    if (p != file_a) file_b = p;
  }
  ASSERT_FALSE(file_b.empty());

  // Two keys whose names collide: b's file holding a's entry answers nothing for b.
  fs::copy_file(file_a, file_b, fs::copy_options::overwrite_existing);
  EXPECT_EQ(cache.load("b", nullptr, 0), 0u);
  EXPECT_EQ(load_all(cache, "a"), "value of a");

  // Cut short or lengthened (a torn disk): a miss, never a shorter value.
  const std::string whole = test::read_text(file_a);
  test::write_text(file_a, whole.substr(0, whole.size() - 1));
  EXPECT_EQ(cache.load("a", nullptr, 0), 0u);
  test::write_text(file_a, whole + "!");
  EXPECT_EQ(cache.load("a", nullptr, 0), 0u);
  test::write_text(file_a, "OVGC");
  EXPECT_EQ(cache.load("a", nullptr, 0), 0u);
}

TEST(BlobCache, WithoutAFolderNothingIsKept) {
  const BlobCache cache{platform::Path()};
  cache.store("a", "value");
  EXPECT_EQ(cache.load("a", nullptr, 0), 0u);
}

}  // namespace
}  // namespace orvessa::render::gpu
