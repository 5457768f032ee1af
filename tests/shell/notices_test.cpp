/*
 * Checks the notices, the message box and the tone by reading character cells, colours and the
 * count of open windows from the scripted screen. A notice stays open until close_notice, while a
 * message box waits for a key and closes itself.
 */
#include <gtest/gtest.h>

#include "support/scripted.h"
#include "tui/menus.h"
#include "tui/notices.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

// The frame's corners at columns 19 and 61 leave 41 columns for text, 20 to 60.
TEST(Notices, BusyAndPlainNoticesStayOpenAtTheirPlace) {
  Scripted s;
  busy_notice();
  EXPECT_EQ(cell_char(19, 11), 0xC9);
  EXPECT_EQ(cell_char(61, 15), 0xBC);
  EXPECT_EQ(text_at(20, 13, 41), "         Crunching.  Please Wait...      ");
  EXPECT_EQ(attr_at(30, 13), 0x70);
  close_notice();
  show_notice("Input Randomized");
  EXPECT_EQ(Win_Avail, 1);
  // 16 characters: column 19 + 20 - 8.
  EXPECT_EQ(text_at(31, 13, 16), "Input Randomized");
  close_notice();
  EXPECT_EQ(Win_Avail, 0);
}

// The text starts at column 39 less half its length, rounded down: 19 characters give 39 - 9 = 30,
// and 20 give 39 - 10 = 29. No key is scripted, so the run stops with the box still on screen.
TEST(Notices, MessageBoxCentresItsMessage) {
  const std::string nineteen = "abcdefghijklmnopqrs", twenty = "abcdefghijklmnopqrst";
  for (const auto& msg : {nineteen, twenty}) {
    Scripted s;
    s.run([&] { message_box(msg.c_str(), 1); });
    EXPECT_EQ(cell_char(19, 10), 0xC9);
    EXPECT_EQ(cell_char(61, 15), 0xBC);
    int offset = msg.size() == 19 ? 11 : 10;
    EXPECT_EQ(text_at(19 + offset, 12, static_cast<int>(msg.size())), msg);
    EXPECT_EQ(text_at(20, 13, 41), "       Press Any Key to Continue...      ");
  }
}

// With 1 the box consumes its closing key, so get_key finds the y next. With 0 the key stays for
// whoever reads after the box.
TEST(Notices, MessageBoxTakesOrLeavesTheKey) {
  Scripted s;
  s.keys({'x', 'y'});
  s.run([] { message_box("taken", 1); });
  EXPECT_EQ(get_key(1), 'y');
  EXPECT_EQ(Win_Avail, 0);

  // Left for a menu: Esc closes the box and then the menu.
  Scripted t;
  t.keys({key::Esc});
  const char* const items[] = {"Box", nullptr};
  const int16_t hot[] = {0};
  const MenuHandler handlers[] = {[]() -> uint16_t {
    message_box("left", 0);
    return 0;
  }};
  int16_t current = 0, result = 0;
  const uint16_t none[] = {0};
  t.keys({});
  // Enter goes in front of the Esc queued above: it picks the item, whose handler opens the box,
  // and Esc is then the box's key.
  t.backend.keys.push_front(key::Enter);
  t.run([&] {
    result = pull_menu(5, 2, &current, Attr_Normal, Attr_Select, Attr_Current, Attr_HotKey, kMenuInteractive,
                       kRunInMenu, kEscEnds, kMenuSingleFrame, "", items, hot, handlers, none);
  });
  // 27 is Esc, returned by the menu. Had the box consumed it, the menu would have found no key and
  // result would still be 0.
  EXPECT_EQ(result, 27);
  EXPECT_EQ(Win_Avail, 0);
}

TEST(Notices, ToneSoundsForItsTime) {
  Scripted s;
  tone(1500, 5);
  EXPECT_EQ(s.backend.tones, std::vector<int>({1500}));
  EXPECT_EQ(s.backend.virtual_ms, 5);
}
