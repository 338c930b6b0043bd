/*
 * Checks which records a filter such as "warn,orvessa=info" lets through, that a disabled record
 * never reaches the sink, and how style names are read. The filter and the sink are set for the
 * whole program, so a test sets its own before it asks. capture stores each record as
 * "target|message" in g_records for comparison.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scoped_log.h"

namespace orvessa::log {
namespace {

std::vector<std::string> g_records;
void capture(Level, std::string_view target, std::string_view message) {
  g_records.push_back(std::string(target) + "|" + std::string(message));
}

TEST(Log, FilterMatchesTargetPrefixesAtModuleBoundaries) {
  const test::ScopedLog scoped("warn,orvessa=info");
  EXPECT_TRUE(enabled(Level::Info, "orvessa"));
  EXPECT_TRUE(enabled(Level::Info, "orvessa::render::textures"));
  EXPECT_FALSE(enabled(Level::Debug, "orvessa::render"));
  // The letters match but no "::" follows them, so the default level warn applies.
  EXPECT_FALSE(enabled(Level::Info, "orvessax"));
  EXPECT_FALSE(enabled(Level::Info, "wgpu"));
  EXPECT_TRUE(enabled(Level::Warn, "wgpu"));

  // The longer prefix stands before the shorter one, so neither the first nor the last match alone
  // explains the results.
  configure("error,orvessa::render=debug,orvessa=warn", Style::Never);
  EXPECT_TRUE(enabled(Level::Debug, "orvessa::render"));  // the longest prefix wins
  EXPECT_FALSE(enabled(Level::Info, "orvessa::app"));
  EXPECT_FALSE(enabled(Level::Warn, "other"));

  configure("off", Style::Never);
  EXPECT_FALSE(enabled(Level::Error, "orvessa"));
}

TEST(Log, RecordsReachTheSinkOnlyWhenEnabled) {
  g_records.clear();
  {
    const test::ScopedLog scoped("warn,orvessa=info", capture);
    info("orvessa::app", "hello {}", 1);
    debug("orvessa::app", "hidden");
    warn("other", "seen");
  }
  EXPECT_EQ(g_records, (std::vector<std::string>{"orvessa::app|hello 1", "other|seen"}));
}

TEST(Log, StyleNames) {
  EXPECT_EQ(parse_style("always"), Style::Always);
  EXPECT_EQ(parse_style("never"), Style::Never);
  // Names are matched with their case; an unknown one gives Auto.
  EXPECT_EQ(parse_style("Always"), Style::Auto);
  EXPECT_EQ(parse_style(""), Style::Auto);
}

}  // namespace
}  // namespace orvessa::log
