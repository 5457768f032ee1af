#include <gtest/gtest.h>

#include <algorithm>

#include "bep/bep_session.h"
#include "core/app_state.h"
#include "kohonen/koh_session.h"
#include "shell/main_menu.h"
#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
// The title row of a pull-down hanging from a bar item.
bool menu_shown(const std::string& title, int col) {
  int c, r;
  return find_text(title, &c, &r) && r == 2 && c > col && c < col + 12;
}
}  // namespace

TEST(MainMenu, LeftAndRightOpenTheNeighbouringPullDown) {
  Scripted s;
  s.keys({key::Right});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_TRUE(menu_shown(" BEP Model ", 14));
  EXPECT_FALSE(menu_shown(" File ", 5));
  EXPECT_EQ(menu_words.bar_item, 1);

  Scripted t;
  t.keys({key::Left});  // wraps from File to BAM
  EXPECT_EQ(t.run_program(), -1);
  EXPECT_EQ(menu_words.bar_item, 3);
  EXPECT_EQ(text_at(35, 3, 14), " Next Version ");
}

TEST(MainMenu, EscClosesAndTheBarDropsTheSamePullDownAfterTheKeyDelay) {
  Scripted s;
  s.keys({key::Right, key::Esc});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_TRUE(menu_shown(" BEP Model ", 14));
  // The pushed Esc is served through the key stack, with the half-second
  // pause of a start without arguments.
  EXPECT_EQ(s.backend.virtual_ms, 500);
}

TEST(MainMenu, ArgumentsLeaveNoKeyDelay) {
  Scripted s;
  s.keys({key::Esc});
  EXPECT_EQ(s.run_program({"missing.net"}), -1);
  EXPECT_EQ(Key_Delay, 0);
  EXPECT_EQ(s.backend.tones, std::vector<int>({1500}));  // the click for the bad net
}

TEST(MainMenu, UpWrapsInAPullDownAndTheHighlightIsRemembered) {
  Scripted s;
  s.keys({key::Up});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(menu_words.file_item, 4);
  // Quit is highlighted in the select colours.
  int col, row;
  ASSERT_TRUE(find_text("Quit", &col, &row));
  EXPECT_EQ(row, 7);
  EXPECT_EQ(attr_at(col, row), 0x2F);
  EXPECT_EQ(attr_at(7, 3), 0x70);  // "Load Net" back to normal
  EXPECT_EQ(attr_at(6, 3), 0x74);  // with its hot letter
}

TEST(MainMenu, HotLettersInEitherCase) {
  for (uint16_t letter : {uint16_t('q'), uint16_t('Q')}) {
    Scripted s;
    s.keys({letter});
    EXPECT_EQ(s.run_program(), 0);
  }
}

TEST(MainMenu, HotLetterDrawnInHotKeyColour) {
  Scripted s;
  s.keys({key::Right});
  EXPECT_EQ(s.run_program(), -1);
  // "Alphabet ID's" has its hot letter at position 3, the h.
  int col, row;
  ASSERT_TRUE(find_text("Alphabet ID's", &col, &row));
  EXPECT_EQ(attr_at(col + 3, row), 0x74);
  EXPECT_EQ(attr_at(col, row), 0x70);
}

struct PickerCase {
  const char* name;
  std::vector<uint16_t> keys;
  int expected;
};

TEST(MainMenu, SigmoidPickerSettingFollowsTheHighlight) {
  const PickerCase cases[] = {
      {"Esc leaves the highlight", {'s', key::Down, key::Down, key::Esc}, 2},
      {"Enter leaves the highlight", {'s', key::Down, key::Enter}, 1},
      {"a hot letter closes without changing", {'s', '5'}, 0},
      {"up wraps to the last", {'s', key::Up, key::Esc}, 2},
  };
  for (const auto& c : cases) {
    Scripted s;
    s.keys({key::Right});
    for (auto k : c.keys) s.keys({k});
    EXPECT_EQ(s.run_program(), -1) << c.name;
    EXPECT_EQ(bep_net.sig_range, c.expected) << c.name;
    // Back in the BEP pull-down, which stays open.
    EXPECT_TRUE(menu_shown(" BEP Model ", 14)) << c.name;
    EXPECT_FALSE(find_text(" Sigmoid Range ")) << c.name;
  }
}

TEST(MainMenu, SigmoidPickerOpensBesideItsItem) {
  Scripted s;
  s.keys({key::Right, 's'});
  EXPECT_EQ(s.run_program(), -1);
  int col, row;
  ASSERT_TRUE(find_text(" 0.0 to 1.0", &col, &row));
  EXPECT_EQ(row, 8);
  EXPECT_EQ(col, 14 + 19 + 1);
  EXPECT_EQ(attr_at(col, row), 0x2F);
}

TEST(MainMenu, NormalizationPickers) {
  Scripted s;
  s.keys({key::Right, 'a', 'y'});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(bep_net.auto_norm, 0);  // Y on "No" leaves the switch off

  Scripted t;
  t.keys({key::Right, key::Right, 'a', key::Down, key::Enter});
  EXPECT_EQ(t.run_program(), -1);
  EXPECT_EQ(koh_net.auto_pe_norm, 1);
  int col, row;
  ASSERT_TRUE(find_text("Auto PE Norm", &col, &row));
  EXPECT_EQ(row, 6);
}

TEST(MainMenu, ModelToSaveOpensOnTheParadigm) {
  for (int paradigm : {-1, 0, 1}) {
    Scripted s;
    s.keys({'s'});
    int status = s.run([&] {
      // Start as the program does, then set the paradigm as a load would.
      app.paradigm = static_cast<int16_t>(paradigm);
      run_main_bar();
    });
    EXPECT_EQ(status, -1);
    int col, row;
    ASSERT_TRUE(find_text("[ Model to Save]", &col, &row));
    EXPECT_EQ(row, 3);
    // The chooser's frame starts at column 5 + 15; its items at column 21.
    int highlighted = paradigm == 1 ? 5 : 4;
    EXPECT_EQ(attr_at(21, highlighted), 0x2F) << paradigm;
    EXPECT_EQ(attr_at(22, 9 - highlighted), 0x70) << paradigm;
  }
}

TEST(MainMenu, BamNoticeWaitsForAKeyThatThePullDownThenReads) {
  Scripted s;
  s.keys({key::Left, 'n'});
  EXPECT_EQ(s.run_program(), -1);
  int col, row;
  ASSERT_TRUE(find_text("[ Next Version ]", &col, &row));
  EXPECT_TRUE(find_text("  Bidirectional Associative Memory neural net modeling  "));
  EXPECT_EQ(attr_at(col, row), 0x6F);

  // Esc closes the notice and then the BAM pull-down; the bar drops it again.
  Scripted t;
  t.keys({key::Left, 'n', key::Esc});
  EXPECT_EQ(t.run_program(), -1);
  EXPECT_FALSE(find_text("[ Next Version ]"));
  EXPECT_EQ(text_at(35, 3, 14), " Next Version ");
}

TEST(Help, F1InAMenuOpensTheHelpAndItsClosingKeyActsThere) {
  Scripted s;
  s.keys({key::F1});
  EXPECT_EQ(s.run_program(), -1);
  int col, row;
  ASSERT_TRUE(find_text("[ Help ]", &col, &row));
  EXPECT_EQ(attr_at(col, row), 0x6F);
  EXPECT_TRUE(find_text("  Brevilon, v1.1                     February 19, 1990     "));

  // Down closes the help, and the File menu moves down.
  Scripted t;
  t.keys({key::F1, key::Down});
  EXPECT_EQ(t.run_program(), -1);
  EXPECT_FALSE(find_text("[ Help ]"));
  EXPECT_EQ(menu_words.file_item, 1);
}

TEST(Help, F1InsideTheHelpStacksASecondOne) {
  Scripted s;
  s.keys({key::F1, key::F1});
  EXPECT_EQ(s.run_program(), -1);
  EXPECT_EQ(Win_Avail, 4);  // bar, File, two helps

  // The key that closes the inner help is the outer help's key too, and
  // then acts in the menu: Down closes both and moves the highlight.
  Scripted t;
  t.keys({key::F1, key::F1, key::Down});
  EXPECT_EQ(t.run_program(), -1);
  EXPECT_FALSE(find_text("[ Help ]"));
  EXPECT_EQ(menu_words.file_item, 1);
}

TEST(OperSys, SavesTheScreenRunsTheShellAndRestoresIt) {
  Scripted s;
  s.keys({key::Esc});
  s.run_program();
  std::vector<std::string> before;
  for (int r = 0; r < 25; ++r) before.push_back(row_text(r));
  Scripted t;
  t.keys({'o', key::Esc});
  t.run_program();
  EXPECT_EQ(t.backend.shells_run, 1);
  const std::size_t message = t.backend.console.find("Type 'exit' to return to Doridi Deva.\n");
  EXPECT_NE(message, std::string::npos);
  // The terminal's own screen is blanked first, its cursor at the top left.
  EXPECT_EQ(t.backend.console_clears, 1);
  EXPECT_EQ(t.backend.console_cleared_at, message);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(row_text(r), before[r]) << r;
}

// A held F1 (40 presses of key repeat) from the menu, the BEP workspace and
// the save dialog stacks helps only while the deepest screen could still
// open its windows above them; then F1 beeps. The program never ends, and
// Esc closes every help and leaves the screen usable.
TEST(Help, HeldF1NeverReachesTheWindowLimit) {
  struct Case {
    const char* where;
    std::vector<uint16_t> to_reach;
  };
  const Case cases[] = {{"menu", {}}, {"BEP workspace", {key::Right, 'd'}}, {"save dialog", {'s', 'b'}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Scripted s;
    for (uint16_t k : c.to_reach) s.keys({k});
    s.run_program();
    const int before = Win_Avail;
    Scripted t;
    for (uint16_t k : c.to_reach) t.keys({k});
    for (int i = 0; i < 40; ++i) t.keys({key::F1});
    EXPECT_EQ(t.run_program(), -1);  // the script ran out; the program did not end
    EXPECT_TRUE(find_text("[ Help ]"));
    EXPECT_GT(Win_Avail, before + 1);     // helps did stack
    EXPECT_LE(Win_Avail, kWinSlots - 9);  // room left for the deepest screen
    EXPECT_GT(std::count(t.backend.tones.begin(), t.backend.tones.end(), 2000), 20);
    // One key closes the helps one by one, as they were stacked; the
    // screen below is as it was.
    Scripted u;
    for (uint16_t k : c.to_reach) u.keys({k});
    for (int i = 0; i < 40; ++i) u.keys({key::F1});
    u.keys({'x'});
    EXPECT_EQ(u.run_program(), -1);
    EXPECT_FALSE(find_text("[ Help ]"));
  }
}
