#pragma once
// The widgets of the immediate-mode interface. Each is one function that
// draws into the context's list, tests the pointer against its own rectangle,
// changes the value the caller passes by reference when the user acts, and
// says whether it was clicked. They keep nothing between frames.
//
// A widget is hovered when the pointer lies in its rectangle (and in the
// context's clip rectangle); it is clicked when hovered in the frame in which
// the left button went down. Row text sits in its band by one rule: a text of
// size z in a band from y to y + h has its top at y + (h - z s) / 2 - s.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sim/result_row.h"
#include "ui/draw_list.h"

namespace orvessa {

// The top of a text of size z centred in the band y .. y + h (s: the scale).
float band_top(float y, float h, float z, float s);

// A slider's value text: one of the settings formatters.
using SliderFormat = std::string (*)(double);

// A filled rectangle with a one-unit border; sets pointer_over_ui when
// hovered, and adds its rectangle to the context's `panels` when it keeps them.
void panel(UiContext& ctx, float x, float y, float w, float h, const Rgba& fill);

bool button(UiContext& ctx, float x, float y, float w, float h, std::string_view caption, bool active);

// A settings row cycling through `choices` (never empty): a click right of
// the first 30 % of the value text steps forward, anywhere left of it back.
// An index beyond the choices shows "?".
bool choice_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, uint32_t& index,
                std::span<const std::string_view> choices);

// A settings row with a track (min < max; min > 0 when logarithmic): dragging
// sets the value, each wheel notch moves it by 2 % of the travel unless the
// enclosing area owns the wheel. With `steps_per_unit` above 0 the value it
// sets is a whole number of 1 / steps_per_unit (100 for a value shown in
// whole percent), so that it stores what it shows.
void slider_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, double& value, double min,
                double max, bool logarithmic, SliderFormat format, double steps_per_unit = 0.0);

void toggle_row(UiContext& ctx, float x, float y, float w, float h, std::string_view label, bool& value);

// One line of text. Focused, it shows the end of the text and a caret;
// `selected` marks the whole text as about to be replaced.
bool text_field(UiContext& ctx, const UiRect& r, std::string_view text, bool focused, bool selected);

// "<" and ">" around the chosen option; an index beyond the options is
// clamped first. True when either button was clicked.
bool option_selector(UiContext& ctx, const UiRect& r, size_t& index, std::span<const std::string> options);

// The wheel over the rectangle scrolls three rows a notch; `first` is kept
// where `visible` rows still fill the list. A bar shows when they do not all fit.
void scroll_list(UiContext& ctx, const UiRect& r, size_t& first, size_t total, size_t visible);

// Labelled values with their units, two lines a row, scrolling.
void result_list(UiContext& ctx, const UiRect& r, std::span<const ResultRow> rows, size_t& first);

// Wrapped text at size 12, scrolling by lines.
void wrapped_text_box(UiContext& ctx, const UiRect& r, std::string_view text, size_t& first);

}  // namespace orvessa
