// The GPU library's cache as files: what a start may find at an entry's name
// (damaged, cut, foreign, a pipe, rewritten by another instance between the
// library's two reads) is a miss or the entry as first read, and what the
// folder keeps is bounded without touching anything that is not an entry.
#include "render/gpu/blob_cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace orvessa::render::gpu {
namespace {

namespace fs = std::filesystem;
using test::read_text;
using test::write_text;

// A value as the library keeps one: a u64 count of 32-bit words, then the
// words (`text`, filled out to a whole word).
std::string kept_value(std::string_view text) {
  std::string words(text);
  words.resize((words.size() + 3) / 4 * 4, '\0');
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(((words.size() / 4) >> (8 * i)) & 0xff));
  return out + words;
}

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

// The file that holds `key` once it is the only one stored in an empty folder.
fs::path stored_alone(const BlobCache& cache, const fs::path& folder, const std::string& key,
                      const std::string& value) {
  cache.store(key, value);
  const std::vector<fs::path> files = entries(folder);
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? fs::path() : files.front();
}

TEST(BlobCache, KeepsEntriesBetweenRunsAndAnswersOnlyTheirOwnKey) {
  test::TempDir dir;
  const fs::path folder = dir / "cache";
  const std::string key(300, 'k');  // longer than any file name
  const std::string value = kept_value(std::string("spirv\0bytes", 11));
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

// Every way a start finds an entry's file spoiled: a miss, and the next
// store puts a sound entry in its place.
TEST(BlobCache, ADamagedOrForeignEntryIsAMissAndTheNextStoreReplacesIt) {
  test::TempDir dir;
  const BlobCache cache(dir.path());
  const std::string key = "pipeline key", value = kept_value("translated shader code of some length");
  const fs::path file = stored_alone(cache, dir.path(), key, value);
  ASSERT_FALSE(file.empty());
  const std::string whole = read_text(file);
  cache.store("other key", "the other entry's value");
  fs::path other;
  for (const fs::path& p : entries(dir.path())) {
    if (p != file) other = p;
  }
  ASSERT_FALSE(other.empty());

  auto expect_replaced = [&](const std::string& what) {
    EXPECT_EQ(cache.load(key, nullptr, 0), 0u) << what;
    cache.store(key, value);
    EXPECT_EQ(load_all(cache, key), value) << what;
    EXPECT_EQ(read_text(file), whole) << what;
  };

  // One flipped bit anywhere: in the magic, the sizes, the key, the value or
  // the digest.
  for (size_t at = 0; at < whole.size(); ++at) {
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
    write_text(file, damaged);
    expect_replaced("bit flipped at " + std::to_string(at));
  }
  // Cut anywhere, or lengthened.
  for (size_t keep : {size_t{0}, size_t{3}, size_t{20}, whole.size() / 2, whole.size() - 32, whole.size() - 1}) {
    write_text(file, whole.substr(0, keep));
    expect_replaced("cut to " + std::to_string(keep));
  }
  write_text(file, whole + "!");
  expect_replaced("lengthened");
  // Another key's entry under this name, and an entry as an older build
  // wrote it (magic, sizes, key, value and no digest).
  fs::copy_file(other, file, fs::copy_options::overwrite_existing);
  expect_replaced("another key's entry");
  std::string old_format = "OVGC";
  for (uint64_t size : {uint64_t{key.size()}, uint64_t{value.size()}}) {
    for (int i = 0; i < 8; ++i) old_format.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  }
  write_text(file, old_format + key + value);
  expect_replaced("an older build's entry");
  // A pipe with no writer at the name would hold a blocking open for good.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  expect_replaced("a pipe");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
}

// A translated shader as the library keeps it (a u64 count of 32-bit words,
// then the words, SPIR-V's magic first) whose count the entry does not hold
// is a miss even with a sound digest: the library would size a list by the
// count and throw. Values that are not translated shaders go as they are.
TEST(BlobCache, ATranslatedShaderWhoseWordCountItDoesNotHoldIsAMiss) {
  auto le = [](uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    return out;
  };
  const std::string words = le(0x07230203, 4) + le(0x00010300, 4) + le(0x0017abcd, 4) + le(0x49, 4) + le(7, 4);
  const std::string driver_data = le(0x20, 4) + le(1, 4) + le(0x10005, 4) + std::string(20, 'u');
  const struct {
    const char* name;
    std::string value;
    bool loads;
  } cases[] = {
      {"five words, counted", le(5, 8) + words, true},
      {"a count's high byte changed", le(5 + (uint64_t{1} << 40), 8) + words, false},
      {"one word more than held", le(6, 8) + words, false},
      {"one word fewer", le(4, 8) + words, false},
      {"a stray byte after the words", le(5, 8) + words + "x", false},
      {"the driver's own pipeline data", driver_data, true},
      {"no magic after a count it holds", le(5, 8) + std::string(20, 's'), true},
      {"no magic after a count it does not hold", le(99, 8) + std::string(20, 's'), false},
      {"a count's high byte changed and no magic", le(5 + (uint64_t{1} << 40), 8) + std::string(20, 's'), false},
  };
  test::TempDir dir;
  const BlobCache cache(dir.path());
  for (const auto& c : cases) {
    cache.store("key", c.value);
    EXPECT_EQ(cache.load("key", nullptr, 0), c.loads ? c.value.size() : 0u) << c.name;
  }
}

// The library asks for the size, then for the bytes; another instance may
// replace the entry in between. The answer stays the one the size was for.
TEST(BlobCache, TheLibrarysSecondReadAnswersFromTheBytesOfItsFirst) {
  test::TempDir dir;
  const BlobCache ours(dir.path()), theirs(dir.path());
  const std::string key = "key";
  const std::string first = kept_value("first value");
  for (const std::string& newer : {kept_value(std::string(92, 'L')), std::string("s")}) {
    ours.store(key, first);
    const size_t size = ours.load(key, nullptr, 0);
    ASSERT_EQ(size, first.size());
    theirs.store(key, newer);
    std::string buffer(size, '\0');
    EXPECT_EQ(ours.load(key, buffer.data(), buffer.size()), size) << newer;
    EXPECT_EQ(buffer, first) << newer;
    // The pair is over: the next pair reads the file again.
    EXPECT_EQ(load_all(ours, key), newer);
  }
  // What one thread found is its own: another thread reads the file.
  ours.store(key, "value A");
  ASSERT_EQ(ours.load(key, nullptr, 0), 7u);
  theirs.store(key, kept_value("value B, longer"));
  std::string seen;
  std::thread([&] { seen = load_all(ours, key); }).join();
  EXPECT_EQ(seen, kept_value("value B, longer"));
}

TEST(BlobCache, ABypassMakesEveryLoadAMissWhileStoresGoOn) {
  test::TempDir dir;
  const BlobCache cache(dir.path());
  cache.store("k", "cached");
  {
    const BlobCache::Bypass bypass(cache);
    EXPECT_EQ(cache.load("k", nullptr, 0), 0u);
    cache.store("k", kept_value("built again"));
  }
  EXPECT_EQ(load_all(cache, "k"), kept_value("built again"));
}

TEST(BlobCache, WithoutAFolderNothingIsKept) {
  const BlobCache cache{platform::Path()};
  cache.store("a", "value");
  EXPECT_EQ(cache.load("a", nullptr, 0), 0u);
}

// The first store of a run trims the folder: entries and warm-up markers
// unused for long and those beyond the size bound go; other files, links and
// folders stay.
TEST(BlobCache, TheFirstStoreTrimsOnlyItsOwnEntriesAndMarkers) {
  test::TempDir dir;
  const fs::path folder = dir / "gpu cache";
  fs::create_directories(folder);
  const auto old = std::chrono::system_clock::now() - std::chrono::hours(24 * 200);
  auto make_old = [&](const fs::path& p) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(old.time_since_epoch()).count();
    const timespec times[2] = {{s, 0}, {s, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
  };
  const fs::path old_entry = folder / "0123456789abcdef-1f";
  const fs::path old_marker = folder / "shaders warm 0123456789abcdef";  // of shaders since changed
  const fs::path current_marker = folder / "shaders warm 5a5a5a5a0f0f0f0f";
  const fs::path kept_files[] = {folder / "settings.cfg", folder / "shaders warm notes",
                                 folder / "shaders warm 0123456789abcdef.bak", folder / "0123456789abcdef-1f.bak",
                                 folder / "0123456789ABCDEF-1f"};
  write_text(old_entry, "an entry nobody used for months");
  make_old(old_entry);
  write_text(old_marker, "a driver cache's identity");
  make_old(old_marker);
  write_text(current_marker, "a driver cache's identity");
  for (const fs::path& p : kept_files) {
    write_text(p, "not an entry");
    make_old(p);
  }
  write_text(dir / "outside", "the user's");
  make_old(dir / "outside");
  fs::create_symlink(dir / "outside", folder / "fedcba9876543210-20");
  fs::create_symlink(dir / "outside", folder / "shaders warm fedcba9876543210");
  fs::create_directory(folder / "00000000000000aa-1");

  const BlobCache cache(folder, {.max_bytes = 1000, .max_idle = std::chrono::hours(24 * 90)});
  EXPECT_TRUE(fs::exists(old_entry)) << "nothing is trimmed before the folder grows";
  cache.store("new", kept_value(std::string(292, 'v')));
  EXPECT_FALSE(fs::exists(old_entry));
  EXPECT_FALSE(fs::exists(old_marker));
  EXPECT_TRUE(fs::exists(current_marker));
  for (const fs::path& p : kept_files) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::is_symlink(folder / "fedcba9876543210-20"));
  EXPECT_TRUE(fs::is_symlink(folder / "shaders warm fedcba9876543210"));
  EXPECT_EQ(read_text(dir / "outside"), "the user's");
  EXPECT_TRUE(fs::is_directory(folder / "00000000000000aa-1"));
  EXPECT_EQ(load_all(cache, "new"), kept_value(std::string(292, 'v')));

  // An entry that could never fit the bound is not kept at all.
  cache.store("huge", std::string(2000, 'h'));
  EXPECT_EQ(cache.load("huge", nullptr, 0), 0u);
}

TEST(BlobCache, NamesItsEntriesByHashAndKeySize) {
  const struct {
    const char* name;
    bool entry;
  } cases[] = {
      {"0123456789abcdef-1f", true}, {"0123456789abcdef-0", true},  {"0123456789abcdef-", false},
      {"0123456789abcde-1f", false}, {"0123456789ABCDEF-1f", false}, {"0123456789abcdef_1f", false},
      {"0123456789abcdef-1g", false}, {".orvessa.tmp-12-3", false},  {"shaders warm 0123456789abcdef", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_blob_cache_entry_name(c.name), c.entry) << c.name;
}

}  // namespace
}  // namespace orvessa::render::gpu
