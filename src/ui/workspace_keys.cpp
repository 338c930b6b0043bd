/*
 * Turns key presses and pasted text into edits of the workspace's active field. Typing and pasting
 * share one append step, which keeps the field within its byte limit. A null field means that
 * nothing has the keyboard, and text is then ignored.
 */
#include "ui/workspace_keys.h"

#include <string>

#include "base/text.h"
#include "science/spectrum_jobs.h"
#include "ui/panel_input.h"

namespace orvessa {

namespace {

// Appends c when the field keeps within its limit; false when it would not.
bool append_fitting(std::string& field, char32_t c) {
  // The limit counts bytes, so the character is encoded before it is measured: a two-byte
  // character is refused when one byte is left.
  std::string bytes;
  utf8_append(bytes, c);
  if (field.size() + bytes.size() > WORKSPACE_FIELD_LIMIT) return false;
  field += bytes;
  return true;
}

}  // namespace

void workspace_key(SpectroscopyWorkspace& ws, bool& open, uint32_t key) {
  std::string* field = workspace_field_text(ws, ws.active_field);
  switch (key) {
    case KEY_ESCAPE: open = false; return;
    case KEY_BACKSPACE:
      if (field) pop_last_char(*field);
      return;
    case KEY_ENTER:
      if (ws.active_field == WORKSPACE_FIELD_IMPORT_PATH) start_spectrum_import(ws);
      else if (ws.active_field == WORKSPACE_FIELD_EXPORT_PATH) start_spectrum_export(ws);
      else ws.active_field = WORKSPACE_FIELD_NONE;
      return;
    case KEY_UP:
    case KEY_DOWN: return;
    default: break;
  }
  // Beyond the special keys nothing is a character; surrogates are not either.
  const auto c = static_cast<char32_t>(key);
  if (!field || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || is_control_char(c)) return;
  append_fitting(*field, c);
}

void workspace_paste(SpectroscopyWorkspace& ws, std::string_view text) {
  std::string* field = workspace_field_text(ws, ws.active_field);
  if (!field) return;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    i += utf8_decode(text, i, c);
    if (is_control_char(c)) continue;
    // Stopping here, not skipping, keeps later, shorter characters from closing up over a gap.
    if (!append_fitting(*field, c)) return;
  }
}

}  // namespace orvessa
