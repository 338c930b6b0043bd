/*
 * Opens shared libraries at run time and checks both outcomes: a handle that looks up symbols, or
 * an error text that names the file.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orvessa::platform {
namespace {

TEST(DynamicLibrary, OpensFromTheSystemPathAndFindsSymbols) {
  Result<DynamicLibrary> zlib = DynamicLibrary::open("libz.so.1");
  ASSERT_TRUE(zlib.ok()) << zlib.error();
  EXPECT_NE(zlib->symbol("zlibVersion"), nullptr);
  EXPECT_EQ(zlib->symbol("no_such_symbol_here"), nullptr);

  DynamicLibrary moved = std::move(*zlib);
  EXPECT_TRUE(moved.is_open());
  // A move hands the library over: the source then counts as closed and answers lookups with null.
  EXPECT_FALSE(zlib->is_open());
  EXPECT_EQ(zlib->symbol("zlibVersion"), nullptr);
}

TEST(DynamicLibrary, FailuresNameTheFileAndTheReason) {
  test::TempDir dir;
  const std::string missing = (dir / "missing.so").string();
  const std::string text = (dir / "text.so").string();
  test::write_text(text, "not a library");
  for (const std::string& name : {missing, text}) {
    Result<DynamicLibrary> library = DynamicLibrary::open(name);
    ASSERT_FALSE(library.ok()) << name;
    EXPECT_NE(library.error().find(name), std::string::npos) << library.error();
    // The name and a separator such as ": " alone would not pass; some reason has to follow.
    EXPECT_GT(library.error().size(), name.size() + 2) << library.error();
  }
}

}  // namespace
}  // namespace orvessa::platform
