// Keys and pasted text in the spectroscopy workspace: the focused field and
// its 4096-byte limit, Backspace, Enter and Escape.
#include "ui/workspace_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/panel_input.h"

namespace orvessa {
namespace {

// Feeds keys and pasted text into a workspace and checks what lands in the three text fields. Keys
// sends characters and key codes through the same workspace_key call, which works on two shared
// pieces of state, the workspace and the open flag. A test first chooses active_field, since text
// without a focused field goes nowhere. Pastes bypass Keys and go to workspace_paste directly.
struct Keys {
  SpectroscopyWorkspace ws;
  bool open = true;
  void type(std::u32string_view keys) {
    for (char32_t k : keys) workspace_key(ws, open, static_cast<uint32_t>(k));
  }
  void key(uint32_t k) { workspace_key(ws, open, k); }
};

TEST(WorkspaceKeys, TypingGoesToTheFocusedFieldOnly) {
  Keys k;
  k.type(U"abc");
  EXPECT_EQ(k.ws.import_path + k.ws.export_path + k.ws.source_text, "") << "no field selected";

  k.ws.active_field = WORKSPACE_FIELD_SOURCE;
  // Control characters (C0, DEL and C1) and surrogates never enter a field.
  k.type(U"J\u00e9\u20ac\U0001F600\u0007\u007f\u0085\u009f");
  k.key(0xD800);
  k.key(KEY_UP);
  k.key(KEY_DOWN);
  EXPECT_EQ(k.ws.source_text, "J\u00e9\u20ac\U0001F600");
  EXPECT_EQ(k.ws.import_path, "");

  // Backspace removes whole characters, then nothing.
  for (const char* expected : {"J\u00e9\u20ac", "J\u00e9", "J", "", ""}) {
    k.key(KEY_BACKSPACE);
    EXPECT_EQ(k.ws.source_text, expected);
  }
  // The byte 0xFF occurs nowhere in valid UTF-8, so Backspace has no whole character to find here
  // and must still remove exactly one byte and leave the "a".
  k.ws.source_text = "a\xff";
  k.key(KEY_BACKSPACE);
  EXPECT_EQ(k.ws.source_text, "a") << "an invalid byte is one character";
  k.ws.active_field = WORKSPACE_FIELD_NONE;
  k.key(KEY_BACKSPACE);
  EXPECT_EQ(k.ws.source_text, "a");
  EXPECT_TRUE(k.open);
}

TEST(WorkspaceKeys, ATypedCharacterThatWouldPassTheLimitIsDropped) {
  Keys k;
  k.ws.active_field = WORKSPACE_FIELD_EXPORT_PATH;
  k.ws.export_path = std::string(4094, 'x');
  k.type(U"\u20ac");  // three bytes
  // 4094 + 3 = 4097 is over 4096, so the euro sign is dropped whole; no part of its three bytes
  // may stay behind.
  EXPECT_EQ(k.ws.export_path.size(), 4094u);
  k.type(U"ab");
  EXPECT_EQ(k.ws.export_path.size(), 4096u);
  k.type(U"c\u00e9");
  EXPECT_EQ(k.ws.export_path, std::string(4094, 'x') + "ab");
}

TEST(WorkspaceKeys, APasteStopsAtTheFirstCharacterThatDoesNotFit) {
  struct Case {
    const char* name;
    size_t held;  // bytes already in the field
    std::string paste;
    std::string appended;
  };
  // In the second case 4093 + 1 = 4094 leaves two bytes, too few for the three of the euro sign,
  // and the paste ends there.
  for (const Case& c : {
           Case{"one ASCII character into 4095 bytes", 4095, "ab", "a"},
           // 'b' alone would still fit after the euro sign is refused.
           Case{"later characters that would fit are dropped too", 4093, "a\u20ac" "b", "a"},
           Case{"control characters are skipped", 0, "a\nb\tc\r\n\x7f" "d", "abcd"},
           Case{"everything fits", 10, "\u00e9t\u00e9", "\u00e9t\u00e9"},
       }) {
    SpectroscopyWorkspace ws;
    ws.active_field = WORKSPACE_FIELD_IMPORT_PATH;
    ws.import_path = std::string(c.held, 'x');
    workspace_paste(ws, c.paste);
    EXPECT_EQ(ws.import_path, std::string(c.held, 'x') + c.appended) << c.name;
  }
  SpectroscopyWorkspace ws;
  workspace_paste(ws, "abc");
  EXPECT_EQ(ws.import_path + ws.export_path + ws.source_text, "") << "no field selected";
}

TEST(WorkspaceKeys, EnterStartsTheFieldsJobOrDeselects) {
  Keys k;
  k.ws.active_field = WORKSPACE_FIELD_SOURCE;
  k.key(KEY_ENTER);
  EXPECT_EQ(k.ws.active_field, WORKSPACE_FIELD_NONE);
  EXPECT_EQ(k.ws.status, "");
  k.key(KEY_ENTER);
  EXPECT_EQ(k.ws.active_field, WORKSPACE_FIELD_NONE);

  // The starters' own refusals show that Enter reached them.
  k.ws.active_field = WORKSPACE_FIELD_IMPORT_PATH;
  // Blanks around an empty pair of quotes count as no path at all, so the starter refuses before
  // any job exists.
  k.ws.import_path = " \"\" ";
  k.key(KEY_ENTER);
  EXPECT_EQ(k.ws.status, "Enter the path to an observed spectrum CSV first.");
  k.ws.active_field = WORKSPACE_FIELD_EXPORT_PATH;
  k.key(KEY_ENTER);
  EXPECT_EQ(k.ws.status, "Enter a new CSV file path for export first.");
  EXPECT_FALSE(k.ws.data_job);

  k.ws.export_path = "/tmp/x.csv";
  // The export field is still focused here, so Escape closes at once and does not merely deselect
  // first.
  k.key(KEY_ESCAPE);
  EXPECT_FALSE(k.open);
  EXPECT_EQ(k.ws.active_field, WORKSPACE_FIELD_EXPORT_PATH) << "closing keeps the field and its text";
  EXPECT_EQ(k.ws.export_path, "/tmp/x.csv");
}

}  // namespace
}  // namespace orvessa
