/*
 * Exercises the window stack and the menus built on it, comparing screen cells, attributes and the
 * open-window count Win_Avail. Windows close in the reverse order of opening, and each Scripted
 * begins with none open, so a test may leave some behind. Menu tests go through run_pull or
 * bar_menu, with handlers that either count their calls or return a key code. A menu's own result
 * is captured in a variable, because run returns only how the script ended.
 */
#include <gtest/gtest.h>

#include "support/scripted.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

// Corner coordinates are inclusive and the frame takes one cell on each side, so columns 10 to 19
// leave 11 to 18 inside. The six-character title plus two frame cells at each end exactly fills
// the 10 columns.
TEST(Windows, FramedWindowInteriorAndTitle) {
  Scripted s;
  open_win(10, 5, 19, 9, 1, 0x70, " File ");
  const WinRecord& w = top_win();
  EXPECT_EQ(w.left, 11);
  EXPECT_EQ(w.top, 6);
  EXPECT_EQ(w.right, 18);
  EXPECT_EQ(w.bottom, 8);
  EXPECT_EQ(text_at(10, 5, 10), "\xDA\xC4 File \xC4\xBF");
  EXPECT_EQ(text_at(10, 9, 10), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  close_win(1);
  open_win(0, 0, 3, 2, 2, 0x70, "");
  EXPECT_EQ(text_at(0, 0, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(text_at(0, 1, 4), "\xBA  \xBA");
  EXPECT_EQ(text_at(0, 2, 4), "\xC8\xCD\xCD\xBC");
}

TEST(Windows, ClosingRestoresExactlyOrLeavesTheDrawing) {
  Scripted s;
  // Each row gets its own letter and attribute, so a row restored to the wrong place or in the
  // wrong colour shows up.
  for (int r = 0; r < 25; ++r) put_str(0, r, std::string(80, static_cast<char>('a' + r % 26)), r);
  std::vector<std::string> before;
  for (int r = 0; r < 25; ++r) before.push_back(row_text(r));
  open_win(5, 5, 30, 12, 1, 0x70, "one");
  open_win(20, 8, 60, 20, 2, 0x1F, "two");
  close_win(1);
  close_win(1);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(r), before[r]);
  // Column 40 lies under the second window only, on rows 8 to 20.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(attr_at(40, r), r);
  open_win(5, 5, 30, 12, 1, 0x70, "one");
  // Closing with 0 drops the window from the count but leaves its cells on the screen.
  close_win(0);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(cell_char(5, 5), 0xDA);
}

TEST(Windows, TextWindowsSizeToTheirLines) {
  Scripted s;
  const char* const lines[] = {"abc", "0123456789", "defghij", nullptr};
  int col = -1, row = 5, width, height;
  // A column of -1 asks for centring and is replaced by 35, which is (80 - 10) / 2. The width and
  // height returned are those of the text, without the frame.
  EXPECT_EQ(open_text_win(&col, &row, &width, &height, 0x70, 1, "", lines), 1);
  EXPECT_EQ(col, 35);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(text_at(36, 7, 10), "0123456789");
  EXPECT_EQ(cell_char(46, 9), 0xD9);  // the outer window is 12 x 5
  const char* const none[] = {nullptr};
  // An empty list opens nothing, so the count stays at the one window from before.
  EXPECT_EQ(open_centred_win(0x70, 1, "", none), 0);
  EXPECT_EQ(Win_Avail, 1);
}

// The action is a plain function pointer, so its lambda cannot capture anything. The flag cleared
// tells whether the screen is wiped before the message.
struct FatalCase {
  const char* name;
  void (*action)();
  const char* message;
  bool cleared;
};

TEST(Windows, FatalErrorsEndWithStatusOne) {
  const FatalCase cases[] = {
      {"window limit",
       [] {
         for (int i = 0; i < 20; ++i) open_win(0, 0, 1, 1, 0, 0x70, "");
       },
       "\nerror in opening window limit : Win_Avail = 20", true},
      {"too large", [] { open_win(0, 0, 79, 25, 0, 0x70, ""); }, "\nopen_win too large...", false},
      {"close with none open", [] { close_win(1); }, "\nerror in closing window limit : Win_Avail = -1",
       true},
  };
  for (const auto& c : cases) {
    Scripted s;
    // The fill makes both outcomes visible: a wiped screen shows a blank in 0x07, an untouched one
    // keeps the x in 0x1F.
    clear_screen('x', 0x1F);
    EXPECT_EQ(s.run(c.action), 1) << c.name;
    EXPECT_EQ(s.backend.console, c.message) << c.name;
    EXPECT_EQ(cell_char(40, 12), c.cleared ? ' ' : 'x') << c.name;
    EXPECT_EQ(attr_at(40, 12), c.cleared ? 0x07 : 0x1F) << c.name;
  }
}

// The largest permitted values, next to the fatal cases above: a 20th window or a bottom row of 25
// ends the program.
TEST(Windows, NineteenWindowsAndTheWholeScreenAreAllowed) {
  Scripted s;
  EXPECT_EQ(s.run([] {
    for (int i = 0; i < 19; ++i) open_win(0, 0, 79, 24, 0, 0x70, "");
  }),
            -2);
  EXPECT_EQ(Win_Avail, 19);
}

TEST(Menus, SearchAndRangeHelpers) {
  const uint16_t list[] = {27, 13, 0};
  EXPECT_EQ(find_key(list, 13), 1);
  // The closing 0 is a terminator and not an entry, so looking for it finds nothing.
  EXPECT_EQ(find_key(list, 0), -1);
  EXPECT_EQ(find_key(list, 9), -1);
  EXPECT_EQ(find_char("abcb", 'b'), 1);
  EXPECT_EQ(find_char("abc", 'z'), -1);
  int16_t v = -1;
  // Wrapping sends a value past one end to the other, -1 to 4 and 5 to 0, while clamping stops at
  // the nearer end, 9 to 4 and -3 to 0.
  EXPECT_EQ(wrap_value(&v, 0, 4), 4);
  v = 5;
  EXPECT_EQ(wrap_value(&v, 0, 4), 0);
  v = 9;
  EXPECT_EQ(clamp_value(&v, 0, 4), 4);
  v = -3;
  EXPECT_EQ(clamp_value(&v, 0, 4), 0);
}

namespace {
// Shared by the tests, so one that checks it must set it to 0 first.
int handler_calls = 0;
uint16_t count_call() {
  ++handler_calls;
  // Zero ends an exit list and so cannot be an exit key in it.
  return 0;
}
uint16_t return_esc() { return key::Esc; }
const char* const kItems[] = {"One", "Two", "Three", "Four", "Five", nullptr};
// Index of the hot letter within each item, here O, w, r, F and i, all different. The entries must
// stay in step with kItems and the handlers.
const int16_t kHot[] = {0, 1, 2, 0, 1};
const MenuHandler kCount[] = {count_call, count_call, count_call, count_call, count_call};

int16_t run_pull(int16_t* current, const uint16_t* exits, const MenuHandler* handlers = kCount) {
  return pull_menu(10, 2, current, Attr_Normal, Attr_Select, Attr_Current, Attr_HotKey, kMenuInteractive,
                   kRunInMenu, kEscEnds, kMenuSingleFrame, "", kItems, kHot, handlers, exits);
}
}  // namespace

TEST(Menus, PullDownClampsItsStartItem) {
  for (int16_t start : {int16_t(9), int16_t(-3)}) {
    Scripted s;
    int16_t current = start;
    const uint16_t none[] = {0};
    // With no keys queued the run ends at the first read, so the clamped item must have been
    // stored before it.
    EXPECT_EQ(s.run([&] { run_pull(&current, none); }), -1);
    EXPECT_EQ(current, start > 0 ? 4 : 0);
  }
}

TEST(Menus, ExitKeysEndWithoutRunningAHandler) {
  Scripted s;
  int16_t current = 2;
  // Enter would normally run the item's handler, but being listed here it ends the menu first.
  const uint16_t exits[] = {27, 13, 0};
  handler_calls = 0;
  s.keys({key::Enter});
  int16_t result = 0;
  s.run([&] { result = run_pull(&current, exits); });
  EXPECT_EQ(result, 13);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(current, 2);
  EXPECT_EQ(Last_Key, 0);
}

TEST(Menus, HandlerResultInTheExitListEndsTheMenu) {
  Scripted s;
  int16_t current = 0;
  const uint16_t exits[] = {27, 13, 0};
  const MenuHandler escs[] = {return_esc, return_esc, return_esc, return_esc, return_esc};
  s.keys({'R'});  // "Three" by its hot letter
  int16_t result = 0;
  s.run([&] { result = run_pull(&current, exits, escs); });
  EXPECT_EQ(result, 27);
  // Chosen by letter: the remembered item was written before the key only.
  EXPECT_EQ(current, 0);
}

TEST(Menus, BarEndsOnAnExitKeyAfterRedrawingItsItem) {
  Scripted s;
  int16_t current = 1;
  const char* const items[] = {"In", "Layer1", nullptr};
  const int16_t hot[] = {0, 5};
  const int16_t cols[] = {2, 15};
  const MenuHandler handlers[] = {count_call, count_call};
  const uint16_t f10[] = {key::F10, 0};
  s.keys({key::F10});
  int16_t result = 0;
  s.run([&] {
    result = bar_menu(0, 1, 79, &current, Attr_Normal, Attr_Select, Attr_HotKey, Attr_Current,
                      kMenuInteractive, kRunInMenu, kEscEnds, kMenuNoFrame, kWaitForChoice, items, hot, cols,
                      handlers, f10);
  });
  // The menu returns its key through a signed 16-bit value, so the expected code is converted the
  // same way.
  EXPECT_EQ(result, static_cast<int16_t>(key::F10));
  EXPECT_EQ(Win_Avail, 0);
}
