#pragma once
// The render test: once the sky is built and enough frames are on screen, one
// frame is read back, judged not blank, and a one-line report is written.
#include <cstdint>
#include <span>
#include <string>

#include "app/app.h"
#include "render/frame.h"

namespace orvessa::app {

inline constexpr const char* RENDER_TEST_BLANK = "Render test produced a blank scene";
inline constexpr const char* RENDER_TEST_CLOSED = "The render test window was closed before the report was written";
inline constexpr const char* RENDER_TEST_STOPPED =
    "The render test was stopped by a termination signal before the report was written";
inline constexpr const char* RENDER_TEST_DISPLAY_LOST = "The render test's display was lost before the report was written";

// In render-test mode: more than 11 frames presented, all six sky faces of
// the current refresh done and no further refresh waiting.
bool render_test_ready(const App& app);

// Fewer than two bytes, or all bytes within a spread of 7.
bool is_blank_image(std::span<const uint8_t> rgb);

// The compact report, keys in sorted order, no line end.
std::string render_test_report_json(const std::string& adapter, uint64_t frames);

// Judges the read-back, writes the report or sets the error, and ends the loop.
void finish_render_test(App& app, Shell& shell, const render::Screenshot& shot);

}  // namespace orvessa::app
