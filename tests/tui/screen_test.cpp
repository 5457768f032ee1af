#include <gtest/gtest.h>

#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

TEST(Screen, ClearEolStaysOnItsRow) {
  Scripted s;
  clear_screen('x', 0x07);
  clear_eol(-1, 5, 0x1F);
  clear_eol(0, 25, 0x1F);
  EXPECT_EQ(row_text(5), std::string(80, 'x'));
  clear_eol(70, 24, 0x1F);
  EXPECT_EQ(text_at(60, 24, 20), "xxxxxxxxxx          ");
  EXPECT_TRUE(attr_run(70, 24, 10, 0x1F));
  EXPECT_EQ(attr_at(69, 24), 0x07);
}

TEST(Screen, ClearScreenLeavesTheCursorAtTheTopLeft) {
  Scripted s;
  set_cursor(5, 25);
  clear_screen(' ', 0x1F);
  EXPECT_EQ(s.backend.cursor_col, 0);
  EXPECT_EQ(s.backend.cursor_row, 0);
}

TEST(Screen, PaletteDependsOnTheDisplay) {
  Scripted s;
  EXPECT_EQ(Attr_Select, 0x2F);
  EXPECT_EQ(Attr_Desktop, 0x1F);
  s.backend.mode = 7;
  check_video();
  EXPECT_EQ(Mono_Mode, 1);
  EXPECT_EQ(Attr_Normal, 0x0F);
  EXPECT_EQ(Attr_HotKey, 0x07);
  EXPECT_EQ(make_attr(7, 0), 0x07);  // untouched by the display
  s.backend.mode = 2;
  check_video();
  EXPECT_EQ(Mono_Mode, 0);
}

TEST(Keys, StackServedLastPushedFirstWithThePause) {
  Scripted s;
  s.keys({'k'});
  const uint16_t list[] = {'A', 'B', 0};
  stuff_keys(list);
  Key_Delay = 500;
  EXPECT_EQ(read_key(1), 'B');
  EXPECT_EQ(read_key(1), 'A');
  EXPECT_EQ(s.backend.virtual_ms, 1000);
  EXPECT_EQ(read_key(1), 'k');
  EXPECT_EQ(s.backend.virtual_ms, 1000);
}

// A list as long as the stack is taken whole, and nothing past it is read
// (the list below has no terminator; ASan watches the heap block).
TEST(Keys, AFullListFillsTheStackWithoutReadingPastIt) {
  Scripted s;
  auto* list = new uint16_t[kKeyStackSize];
  for (int i = 0; i < kKeyStackSize; ++i) list[i] = static_cast<uint16_t>('a' + i % 26);
  stuff_keys(list);
  EXPECT_EQ(Key_Count, kKeyStackSize);
  EXPECT_EQ(get_key(1), 'a' + (kKeyStackSize - 1) % 26);
  delete[] list;
}

TEST(Keys, NonWaitingCheckLeavesTheKey) {
  Scripted s;
  EXPECT_EQ(get_key(0), 0);
  s.keys({key::F5});
  EXPECT_EQ(get_key(0), key::F5);
  EXPECT_EQ(get_key(1), key::F5);
  EXPECT_EQ(get_key(0), 0);
}

TEST(Keys, CharacterKeysLoseTheirScanCode) {
  Scripted s;
  s.keys({0x1C0D, 0x011B, key::Ignored, 'x', 'y'});
  EXPECT_EQ(read_key(1), key::Enter);
  EXPECT_EQ(read_key(1), key::Esc);
  EXPECT_EQ(read_key(1), 'y');  // 0x01FF takes the key after it along
}

TEST(Keys, BeepIsTwoThousandHertzForFiftyMilliseconds) {
  Scripted s;
  beep();
  EXPECT_EQ(s.backend.tones, std::vector<int>({2000}));
  EXPECT_EQ(s.backend.virtual_ms, 50);
}

TEST(Keys, F1SeenWithoutWaitingOpensOneHelpAndLeavesItsClosingKey) {
  Scripted s;
  s.keys({key::F1, key::Down});
  EXPECT_EQ(get_key(0), key::Down);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(get_key(1), key::Down);          // still pending for the screen below
  EXPECT_EQ(s.run([] { get_key(1); }), -1);  // nothing else was left
}

// A key check whose read never comes back (a scripted screen ends its
// script by throwing from the read) must not leave its callback armed: its
// context was on the caller's stack.
TEST(Keys, AKeyCheckThatEndsByThrowingLeavesNoCallbackArmed) {
  Scripted s;
  int calls = 0;
  auto count = [](void* ctx) { ++*static_cast<int*>(ctx); };
  auto saved = Before_Key_Hook;
  Before_Key_Hook = [] { throw platform::ScriptEnd{}; };
  EXPECT_THROW(key_pending_then(count, &calls), platform::ScriptEnd);
  Before_Key_Hook = saved;
  s.keys({'a'});
  EXPECT_EQ(get_key(1), 'a');
  EXPECT_EQ(calls, 0);
}
