/*
 * Drives pick_list with scripted keys and checks the scroll position, the highlight, the chosen
 * text and the painted cells. ListFixture holds the arguments the picker works on, and Scripted
 * supplies the keys and screen. Its run gives -1 when the script runs out while the picker still
 * waits for a key, and -2 when the picker returns by itself. Tests that expect -1 read top and cur
 * afterwards, since the picker updates both through their pointers as it goes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted.h"
#include "tui/list_picker.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// A list of 30 items "item00" .. "item29" in a 12-row window at (10, 3):
// interior from (11, 4), each text one blank in from the left.
constexpr int kCol = 10, kRow = 3, kRows = 12, kLeft = 11, kTop = 4;

// The items point into the strings of texts, so texts must not grow or be replaced after
// construction, and a copied fixture would still point into the original.
struct ListFixture {
  std::vector<std::string> texts;
  std::vector<const char*> items;
  int16_t top = 0, cur = 0;
  std::string chosen = "untouched";
  int16_t result = -1;

  ListFixture() {
    for (int i = 0; i < 30; ++i) texts.push_back((i < 10 ? "item0" : "item") + std::to_string(i));
    // Pointers are taken in a second pass because growing the vector moves the strings. The null
    // pushed last ends the list for the picker.
    for (auto& t : texts) items.push_back(t.c_str());
    items.push_back(nullptr);
  }
  int16_t pick(int interactive = 1) {
    result = pick_list(kCol, kRow, kRows, &top, &cur, Attr_Normal, Attr_Select, Attr_Current, interactive, 1,
                       1, "[ Select ]", &chosen, items.data());
    return result;
  }
};

struct MoveCase {
  int16_t top, cur;
  std::vector<uint16_t> keys;
  int16_t want_top, want_cur;
};
}  // namespace

// A page step is 11 rows, one less than the window, so one item stays in view: PgDn from 12/23
// gives top 23 and cur 34 cut to 29. PgUp first goes to the window's top row, 23/23, and then back
// 11 to 12/12.
TEST(ListPicker, MovesAndPagesAsTheKeysSay) {
  const MoveCase cases[] = {
      {12, 23, {key::PgDn}, 23, 29},
      {12, 23, {key::PgDn, key::PgUp}, 23, 23},
      {12, 23, {key::PgDn, key::PgUp, key::PgUp}, 12, 12},
      {0, 3, {key::PgDn}, 0, 11},  // first within the window
      {0, 3, {key::PgDn, key::PgDn}, 11, 22},
      {0, 0, {key::Up}, 0, 0},
      {18, 29, {key::Down}, 18, 29},
      {0, 11, {key::Down}, 1, 12},
      {5, 5, {key::Up}, 4, 4},
      {0, 0, {key::PgUp}, 0, 0},
      {5, 2, {}, 5, 5},     // the start clamp
      {40, 0, {}, 29, 29},  // a top beyond the list
  };
  for (const auto& c : cases) {
    Scripted s;
    ListFixture f;
    f.top = c.top;
    f.cur = c.cur;
    for (uint16_t k : c.keys) s.backend.keys.push_back(k);
    EXPECT_EQ(s.run([&] { f.pick(); }), -1);
    EXPECT_EQ(f.top, c.want_top) << "from " << c.top << "/" << c.cur;
    EXPECT_EQ(f.cur, c.want_cur) << "from " << c.top << "/" << c.cur;
    // The highlight sits on the highlighted item's row.
    int r = kTop + f.cur - f.top;
    EXPECT_EQ(text_at(kLeft, r, 8), " " + f.texts[f.cur] + " ");
    // While the picker waits, the highlight has Attr_Select and fills the 12 interior columns, not
    // just the text. After it returns, the row has Attr_Current instead.
    EXPECT_TRUE(attr_run(kLeft, r, 12, Attr_Select));
  }
}

TEST(ListPicker, PageDownNearTheEndLeavesBlankRows) {
  Scripted s;
  ListFixture f;
  f.top = 12;
  f.cur = 23;
  s.keys({key::PgDn});
  s.run([&] { f.pick(); });
  for (int i = 0; i < 7; ++i) EXPECT_EQ(text_at(kLeft, kTop + i, 12), " " + f.texts[23 + i] + "     ");
  // With item 23 on top, items 23 to 29 fill seven rows, and the other five must be wiped of the
  // previous page.
  for (int i = 7; i < kRows; ++i) {
    EXPECT_EQ(text_at(kLeft, kTop + i, 12), std::string(12, ' '));
    EXPECT_TRUE(attr_run(kLeft, kTop + i, 12, Attr_Normal));
  }
  // Frame, title, and the width raised to the title's.
  EXPECT_EQ(text_at(kCol, kRow, 14), "\xDA\xC4[ Select ]\xC4\xBF");
  EXPECT_EQ(cell_char(kCol, kTop + kRows), 0xC0);
}

TEST(ListPicker, EnterCopiesTheHighlightedItemOfAScrolledList) {
  Scripted s;
  ListFixture f;
  // Eleven steps reach the bottom row and two more scroll, giving top 2, cur 13 and screen row 11.
  for (int i = 0; i < 13; ++i) s.keys({key::Down});
  s.keys({key::Enter});
  int before = Win_Avail;
  EXPECT_EQ(s.run([&] { f.pick(); }), -2);
  EXPECT_EQ(f.result, key::Enter);
  EXPECT_EQ(f.top, 2);
  EXPECT_EQ(f.cur, 13);
  EXPECT_EQ(f.chosen, "item13");
  EXPECT_TRUE(attr_run(kLeft, kTop + 11, 12, Attr_Current));
  // The window is left for the caller to close.
  EXPECT_EQ(Win_Avail, before + 1);
  close_win(1);
  EXPECT_EQ(Win_Avail, before);
}

TEST(ListPicker, EndingKeysReturnTheirCodes) {
  const uint16_t endings[] = {key::Left, key::Right, key::Esc};
  for (uint16_t k : endings) {
    Scripted s;
    ListFixture f;
    s.keys({key::Down, key::Down, k});
    EXPECT_EQ(s.run([&] { f.pick(); }), -2);
    // The result is a signed 16-bit value, so the cast keeps a key code with its high bit set from
    // comparing as negative.
    EXPECT_EQ(static_cast<uint16_t>(f.result), k);
    EXPECT_EQ(f.cur, 2);
    EXPECT_EQ(f.chosen, "untouched");
    EXPECT_TRUE(attr_run(kLeft, kTop + 2, 12, Attr_Current));
  }
}

TEST(ListPicker, OtherKeysAreIgnored) {
  Scripted s;
  ListFixture f;
  s.keys({'x', key::Home, key::F2, key::Down, key::Enter});
  s.run([&] { f.pick(); });
  EXPECT_EQ(f.result, key::Enter);
  EXPECT_EQ(f.chosen, "item01");
}

TEST(ListPicker, WithoutInteractionPaintsAndReturnsTheIndex) {
  Scripted s;
  ListFixture f;
  f.top = 3;
  f.cur = 7;
  int before = Win_Avail;
  // No keys are queued, so a wait for one would have ended the run with -1.
  EXPECT_EQ(s.run([&] { f.pick(0); }), -2);
  EXPECT_EQ(f.result, 7);
  EXPECT_EQ(Win_Avail, before + 1);
  EXPECT_EQ(text_at(kLeft, kTop, 8), " item03 ");
  EXPECT_TRUE(attr_run(kLeft, kTop + 4, 12, Attr_Current));
  EXPECT_TRUE(s.backend.keys.empty());
}
