/*
 * Turns a filter text into a list of target prefixes with levels and prints records to standard
 * error. enabled() answers from the first directive that covers the target, so the list must stay
 * sorted longest first. write() does not filter: callers ask enabled() beforehand, as emit() does.
 * Configuration and printing share one mutex, while the test sink is an atomic read without it.
 */
#include "base/log.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "base/text.h"

namespace orvessa::log {
namespace {

struct Directive {
  std::string target;  // empty: the default for every target
  Level level;
};

struct Config {
  std::vector<Directive> directives;  // longest target first
  bool colour = false;
};

// The logger is never destroyed: detached workers may log while the process ends.
struct Logger {
  std::mutex mutex;  // guards config and serialises writes; any thread
  Config config = parse("off", Style::Never);  // silent until configured (the self-test never is)
  std::atomic<Sink> sink{nullptr};

  static Config parse(std::string_view filter, Style style);
};

Logger& logger() {
  static Logger* l = new Logger();
  return *l;
}

bool parse_level(std::string_view s, Level& out) {
  struct Name {
    std::string_view name;
    Level level;
  };
  static constexpr Name names[] = {{"off", Level::Off},     {"error", Level::Error}, {"warn", Level::Warn},
                                   {"info", Level::Info},   {"debug", Level::Debug}, {"trace", Level::Trace}};
  // `out` is written only on a match, so a caller may read it only after true.
  for (const auto& n : names) {
    if (s.size() == n.name.size() && eq_bytes_ignore_case(s, n.name)) {
      out = n.level;
      return true;
    }
  }
  return false;
}

Config Logger::parse(std::string_view filter, Style style) {
  Config c;
  c.directives.push_back({"", Level::Error});
  size_t start = 0;
  // With `<=`, an empty filter or a trailing comma yields one last empty part, which is skipped;
  // `start` then passes the end and the loop stops.
  while (start <= filter.size()) {
    size_t comma = filter.find(',', start);
    if (comma == std::string_view::npos) comma = filter.size();
    std::string_view part = trim(filter.substr(start, comma - start));
    start = comma + 1;
    if (part.empty()) continue;
    size_t eq = part.find('=');
    Level level;
    if (eq == std::string_view::npos) {
      if (parse_level(part, level)) {
        // Slot 0 is still the default here because sorting comes after the loop. The last bare
        // level wins: "warn,debug" leaves Debug.
        c.directives[0].level = level;
      } else {
        c.directives.push_back({std::string(part), Level::Trace});  // a bare target: everything
      }
    } else if (parse_level(trim(part.substr(eq + 1)), level)) {
      c.directives.push_back({std::string(trim(part.substr(0, eq))), level});
    }
  }
  // "warn,orvessa=info" becomes {"orvessa", Info}, {"", Warn}. Stability keeps the written order
  // among equal lengths, so the first of two directives for one target wins.
  std::stable_sort(c.directives.begin(), c.directives.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  c.colour = style == Style::Always || (style == Style::Auto && isatty(STDERR_FILENO));
  return c;
}

// "orvessa" covers "orvessa" and "orvessa::render", never "orvessax".
bool covers(std::string_view prefix, std::string_view target) {
  if (prefix.empty()) return true;
  if (target.substr(0, prefix.size()) != prefix) return false;
  return target.size() == prefix.size() || target.substr(prefix.size(), 2) == "::";
}

const char* level_name(Level l) {
  switch (l) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN ";
    case Level::Info: return "INFO ";
    case Level::Debug: return "DEBUG";
    default: return "TRACE";
  }
}

const char* level_colour(Level l) {
  switch (l) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    default: return "\x1b[36m";
  }
}

}  // namespace

Style parse_style(std::string_view text) {
  if (text == "always") return Style::Always;
  if (text == "never") return Style::Never;
  return Style::Auto;
}

void configure(std::string_view filter, Style style) {
  // Parsed before locking, so loggers on other threads wait only for the move.
  Config c = Logger::parse(filter, style);
  std::lock_guard lock(logger().mutex);
  logger().config = std::move(c);
}

void configure_from_environment() {
  const char* filter = std::getenv("ORVESSA_LOG");
  const char* style = std::getenv("ORVESSA_LOG_STYLE");
  // The fallback applies only to an unset variable; one set to empty text leaves just the Error
  // default.
  configure(filter ? filter : "warn,orvessa=info", parse_style(style ? style : "auto"));
}

bool enabled(Level level, std::string_view target) {
  Logger& l = logger();
  std::lock_guard lock(l.mutex);
  for (const auto& d : l.config.directives) {
    // The first match decides alone: under "warn,orvessa=info", Debug for "orvessa::render" is
    // refused (4 > 3) without trying the default. Off is 0 and would pass every comparison, hence
    // the separate test.
    if (covers(d.target, target)) return level <= d.level && level != Level::Off;
  }
  return false;
}

void write(Level level, std::string_view target, std::string_view message) {
  Logger& l = logger();
  // The sink runs outside the mutex, so threads that log together may be inside it at the same
  // time.
  if (Sink s = l.sink.load()) {
    s(level, target, message);
    return;
  }
  std::lock_guard lock(l.mutex);
  if (l.config.colour) {
    // A string_view need not end in a null byte, so the lengths are passed explicitly.
    std::fprintf(stderr, "%s%s\x1b[0m %.*s: %.*s\n", level_colour(level), level_name(level),
                 static_cast<int>(target.size()), target.data(), static_cast<int>(message.size()), message.data());
  } else {
    std::fprintf(stderr, "%s %.*s: %.*s\n", level_name(level), static_cast<int>(target.size()), target.data(),
                 static_cast<int>(message.size()), message.data());
  }
}

void set_sink_for_tests(Sink sink) { logger().sink.store(sink); }

}  // namespace orvessa::log
