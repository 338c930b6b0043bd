#pragma once
// The levelled logger: one record per line on standard error, filtered by
// target prefixes ("warn,orvessa=info" lets warnings of everything through and
// info of "orvessa" and every target below it, such as "orvessa::render").
// It is installed once and never destroyed; any thread may log.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace orvessa::log {

enum class Level : int { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };
enum class Style { Auto, Always, Never };

// Replaces the process-wide filter ("warn,orvessa=info" syntax; unknown parts are ignored).
void configure(std::string_view filter, Style style);
// Reads ORVESSA_LOG and ORVESSA_LOG_STYLE and configures from them.
void configure_from_environment();
Style parse_style(std::string_view text);

bool enabled(Level level, std::string_view target);
void write(Level level, std::string_view target, std::string_view message);

// Tests capture records instead of writing them to standard error.
using Sink = void (*)(Level, std::string_view target, std::string_view message);
void set_sink_for_tests(Sink sink);

template <class... A>
void emit(Level level, std::string_view target, fmt::format_string<A...> f, A&&... args) {
  if (enabled(level, target)) write(level, target, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void error(std::string_view target, fmt::format_string<A...> f, A&&... args) {
  emit(Level::Error, target, f, std::forward<A>(args)...);
}
template <class... A>
void warn(std::string_view target, fmt::format_string<A...> f, A&&... args) {
  emit(Level::Warn, target, f, std::forward<A>(args)...);
}
template <class... A>
void info(std::string_view target, fmt::format_string<A...> f, A&&... args) {
  emit(Level::Info, target, f, std::forward<A>(args)...);
}
template <class... A>
void debug(std::string_view target, fmt::format_string<A...> f, A&&... args) {
  emit(Level::Debug, target, f, std::forward<A>(args)...);
}

}  // namespace orvessa::log
