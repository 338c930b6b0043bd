// What the key-text watch keeps of the presses it saw: only the texts the
// shell may still ask for, however many keys are pressed.
#include "app/key_text_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace orvessa::app {
namespace {

KeyStroke press(uint32_t i) { return {1000 + 3 * i, 38 + i % 50}; }
KeyText typed(uint32_t i) { return {press(i), std::string(1, static_cast<char>('a' + i % 26))}; }

TEST(PressTexts, PressesTypedThroughSdlAreNotKept) {
  PressTexts texts;
  size_t most = 0;
  for (uint32_t i = 0; i < 100000; ++i) {
    texts.add(typed(i));
    most = std::max(most, texts.size());
    texts.passed(press(i));
  }
  EXPECT_EQ(texts.size(), 0u);
  EXPECT_EQ(most, 1u);

  // The watch hears of presses only after the shell passed them (it read
  // them sooner): their texts are not kept, those of later presses are.
  PressTexts late;
  for (uint32_t i = 0; i < 100; ++i) late.passed(press(i));
  for (uint32_t i = 0; i < 100; ++i) late.add(typed(i));
  EXPECT_EQ(late.size(), 0u);
  late.add(typed(100));
  EXPECT_EQ(late.take(press(100)), typed(100).text);

  // The server's clock wraps after 49 days: a press just after the wrap is later.
  PressTexts wrapped;
  wrapped.passed({0xFFFFFF00u, 40});
  wrapped.add({{0xFFFFFEF0u, 41}, "x"});
  wrapped.add({{0x00000010u, 42}, "y"});
  EXPECT_EQ(wrapped.size(), 1u);
  EXPECT_EQ(wrapped.take({0x00000010u, 42}), "y");
}

TEST(PressTexts, TheShellGetsEachTextOnceInThePressesOrder) {
  PressTexts texts;
  for (uint32_t i = 0; i < 4; ++i) texts.add(typed(i));
  EXPECT_EQ(texts.take(press(0)), "a");
  EXPECT_EQ(texts.take(press(0)), std::nullopt) << "once";
  // A press without a text (a Shift key) was never sent: passing it drops nothing.
  texts.passed(press(9));
  EXPECT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts.take(press(2)), "c");
  EXPECT_EQ(texts.take(press(1)), std::nullopt) << "an earlier press is not asked for after a later one";
  EXPECT_EQ(texts.take(press(3)), "d");
}

TEST(PressTexts, AtMostTheNewestPressesAreKept) {
  PressTexts texts;
  const uint32_t n = PressTexts::KEPT_PRESSES + 36;
  for (uint32_t i = 0; i < n; ++i) texts.add(typed(i));
  EXPECT_EQ(texts.size(), PressTexts::KEPT_PRESSES);
  EXPECT_EQ(texts.take(press(n - PressTexts::KEPT_PRESSES - 1)), std::nullopt);
  EXPECT_EQ(texts.take(press(n - PressTexts::KEPT_PRESSES)), typed(n - PressTexts::KEPT_PRESSES).text);
}

}  // namespace
}  // namespace orvessa::app
