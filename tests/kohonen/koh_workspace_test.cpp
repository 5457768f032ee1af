// The Kohonen workspace: its geometry and colours, the grid and its cursor,
// the vector-column editor, imprint, masks and record stepping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "dbase/training_db.h"
#include "kohonen/koh_session.h"
#include "kohonen/koh_workspace.h"
#include "platform/script_backend.h"
#include "support/bep_screen_fixture.h"
#include "support/scripted.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
const char kLegend[] = " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Valu ^Arw-Rec  ";

struct Workspace {
  Scripted s;
  uint16_t returned = 0;
  int run(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([this] { returned = koh_workspace(); });
  }
};

float* cursor_weights() { return koh_net.grid[koh_net.cursor_row][koh_net.cursor_col].weights; }

// The cell of the PE at (r, c) on the screen.
uint8_t pe_char(int r, int c) { return cell_char(28 + c, 3 + r); }

std::string header(const char* dot, int row, int col) {
  char line[96];
  std::snprintf(line, sizeof line,
                "  In           Weights    Kohonen Vector Box      Dot:%s  Row-%-2d  Col-%-2d  ", dot, row,
                col);
  return line;
}
}  // namespace

// Names longer than their 12-character slots are cut with a final "~",
// and the title keeps its 80 columns.
TEST(KohWorkspace, LongNamesInTheTitleAreCutWithAMark) {
  Workspace w;
  app.koh_name = "a_kohonen_map_of_the_letters.net";
  app.dbf_name = "letters_of_the_alphabet.dbf";
  EXPECT_EQ(w.run({}), -1);
  EXPECT_EQ(row_text(0),
            "  Kohonen Learning         Net-A_KOHONEN_M~     Dbf-LETTERS_OF_~" + std::string(16, ' '));
}

TEST(KohWorkspace, OpensWithTheThreeLinesColumnsSeparatorAndFramedGrid) {
  Workspace w;
  app.koh_name = "letters.net";
  app.dbf_name = "letters.dbf";
  koh_net.inputs[3].val = 0.25f;
  koh_net.masked[5] = 1;
  cursor_weights()[3] = -1.5f;
  EXPECT_EQ(w.run({}), -1);

  EXPECT_EQ(row_text(0),
            "  Kohonen Learning         Net-LETTERS.NET      Dbf-LETTERS.DBF " + std::string(16, ' '));
  EXPECT_TRUE(attr_run(0, 0, 80, 0x0F));
  EXPECT_EQ(row_text(1), header("-0.37500", 2, 2));
  EXPECT_TRUE(attr_run(0, 1, 80, static_cast<uint8_t>(Attr_Normal)));
  EXPECT_EQ(row_text(24), kLegend);
  EXPECT_TRUE(attr_run(0, 24, 80, static_cast<uint8_t>(Attr_Normal)));

  for (int k = 0; k < kKohLines; ++k) {
    int y = k + 2;
    EXPECT_EQ(cell_char(10, y), 219) << k;
    EXPECT_EQ(attr_at(10, y), Attr_Current);
    bool masked = k == 5;
    EXPECT_EQ(text_at(2, y, 8), masked ? " -------" : k == 3 ? " 0.25000" : " 0.00000") << k;
    std::string id = std::to_string(k + 1) + (k + 1 < 10 ? " " : "");
    EXPECT_EQ(text_at(11, y, 2), masked ? "- " : id) << k;
    EXPECT_EQ(text_at(15, y, 8), masked ? " -------" : k == 3 ? "-1.50000" : " 0.00000") << k;
    EXPECT_TRUE(attr_run(2, y, 8, static_cast<uint8_t>(Attr_Current)));
    EXPECT_TRUE(attr_run(15, y, 8, static_cast<uint8_t>(Attr_Current)));
    EXPECT_EQ(attr_at(0, y), Attr_Desktop);
  }

  // Double frame from (27, 2) to (33, 8) around the 5 x 5 grid.
  EXPECT_EQ(cell_char(27, 2), 0xC9);
  EXPECT_EQ(cell_char(33, 8), 0xBC);
  EXPECT_EQ(cell_char(34, 5), ' ');
  EXPECT_EQ(attr_at(27, 2), Attr_Normal);
  // No response is above 0.0, so (0, 0) wins; the cursor waits at (2, 2).
  EXPECT_EQ(pe_char(2, 2), '*');
  EXPECT_EQ(pe_char(0, 0), 0xDB);
  EXPECT_EQ(pe_char(4, 4), 0xFA);
  EXPECT_EQ(attr_at(28, 3), Attr_Normal);
  EXPECT_EQ(Win_Avail, 2);  // the full screen and the grid
}

TEST(KohWorkspace, StatusLineShowsTheRecordWhenATableIsOpen) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.db_record = 3;
  w.run({});
  EXPECT_EQ(text_at(0, 0, 80).substr(64, 16), "  Rec-3         ");
  EXPECT_EQ(text_at(0, 0, 80).size(), 80u);
}

TEST(KohWorkspace, CursorKeysWrapOrJumpAndTheHeaderFollows) {
  struct Case {
    uint16_t key;
    int row, col;
  };
  const Case cases[] = {
      {key::Up, 4, 0},  {key::Left, 0, 4}, {key::PgDn, 4, 0},
      {key::End, 0, 4}, {key::Down, 1, 0}, {key::Right, 0, 1},
  };
  for (const Case& c : cases) {
    Workspace w;
    koh_net.cursor_row = 0;
    koh_net.cursor_col = 0;
    w.run({c.key});
    EXPECT_EQ(koh_net.cursor_row, c.row) << c.key;
    EXPECT_EQ(koh_net.cursor_col, c.col) << c.key;
    EXPECT_EQ(row_text(1), header(" 0.00000", c.row, c.col)) << c.key;
    EXPECT_EQ(pe_char(c.row, c.col), '*') << c.key;
  }
  Workspace w;
  koh_net.cursor_row = 4;
  koh_net.cursor_col = 4;
  w.run({key::Down, key::Right});
  EXPECT_EQ(koh_net.cursor_row, 0);
  EXPECT_EQ(koh_net.cursor_col, 0);
  w.s.keys({key::PgDn, key::End, key::PgUp, key::Home});
  w.s.run([] { koh_workspace(); });
  EXPECT_EQ(koh_net.cursor_row, 0);
  EXPECT_EQ(koh_net.cursor_col, 0);
}

TEST(KohWorkspace, AShrunkGridBringsTheCursorToItsLastRowAndColumn) {
  Workspace w;
  koh_net.cursor_row = 4;
  koh_net.cursor_col = 4;
  koh_net.rows = 3;
  koh_net.cols = 2;
  w.run({});
  EXPECT_EQ(koh_net.cursor_row, 2);
  EXPECT_EQ(koh_net.cursor_col, 1);
  EXPECT_EQ(row_text(1), header(" 0.00000", 2, 1));
  EXPECT_EQ(cell_char(30, 6), 0xBC);  // the frame fits the 3 x 2 grid
}

TEST(KohWorkspace, TheCursorOnTheWinnerShowsStarWhileWaitingAndXWhenLeft) {
  Workspace w;
  koh_net.inputs[0].val = 1.0f;
  cursor_weights()[0] = 1.0f;  // the cursor PE (2, 2) wins
  w.run({});
  EXPECT_EQ(pe_char(2, 2), '*');
  // F7 leaves the grid loop; the refusal's box then waits.
  Workspace w2;
  koh_net.inputs[0].val = 1.0f;
  cursor_weights()[0] = 1.0f;
  w2.run({key::F7});
  EXPECT_TRUE(find_text("No Neighborhood Defined..."));
  EXPECT_EQ(pe_char(2, 2), 'x');
  EXPECT_EQ(koh_net.grid[2][2].winner, 1);
}

TEST(KohWorkspace, AWinnerAwayFromTheCursorShowsTheFullBlock) {
  Workspace w;
  koh_net.inputs[1].val = 1.0f;
  koh_net.grid[4][1].weights[1] = 0.5f;
  w.run({key::F2});
  EXPECT_EQ(pe_char(4, 1), 0xDB);
  EXPECT_EQ(pe_char(2, 2), '*');
  EXPECT_EQ(koh_net.winner_row, 4);
  EXPECT_EQ(koh_net.winner_col, 1);
}

TEST(KohWorkspace, EscLeavesAndRestoresTheMenuScreen) {
  Workspace w;
  put_str(0, 10, "the menu screen", Attr_Normal);
  w.run({key::Esc});
  EXPECT_EQ(w.returned, key::Esc);
  EXPECT_EQ(text_at(0, 10, 15), "the menu screen");
  EXPECT_EQ(Win_Avail, 0);
}

TEST(KohWorkspace, AltRBoxKeepsItsClosingKeyForTheGrid) {
  Workspace w;
  put_str(0, 10, "the menu screen", Attr_Normal);
  EXPECT_EQ(w.run({key::AltR}), -1);
  EXPECT_TRUE(find_text("Inputs and PEs Randomized."));
  Workspace w2;
  put_str(0, 10, "the menu screen", Attr_Normal);
  // Esc closes the box and then leaves the workspace.
  EXPECT_EQ(w2.run({key::AltR, key::Esc}), -2);
  EXPECT_EQ(w2.returned, key::Esc);
  EXPECT_EQ(text_at(0, 10, 15), "the menu screen");
  EXPECT_NE(koh_net.inputs[0].val, 0.0f);
}

TEST(KohWorkspace, SpaceImprintsTheInputsIntoTheCursorPeOnUnmaskedLines) {
  Workspace w;
  for (int k = 0; k < kKohLines; ++k) {
    koh_net.inputs[k].val = 0.01f * static_cast<float>(k + 1);
    cursor_weights()[k] = -1.0f;
  }
  koh_net.masked[4] = 1;
  w.run({' '});
  for (int k = 0; k < kKohLines; ++k)
    EXPECT_EQ(cursor_weights()[k], k == 4 ? -1.0f : koh_net.inputs[k].val) << k;
  EXPECT_EQ(text_at(15, 2, 8), " 0.01000");
  EXPECT_EQ(text_at(15, 6, 8), " -------");
  EXPECT_EQ(pe_char(2, 2), '*');
  EXPECT_EQ(koh_net.grid[2][2].winner, 1);  // the imprinted PE answers best
}

TEST(KohWorkspace, F10EditsTheInColumnFirstAndTheFirstKeyReplaces) {
  Workspace w;
  koh_net.inputs[0].val = 0.5f;
  w.s.keys({key::F10});
  w.s.type("3");
  w.s.keys({key::Down});
  w.run({});
  EXPECT_EQ(koh_net.inputs[0].val, 3.0f);
  EXPECT_EQ(text_at(2, 2, 8), " 3.00000");
  EXPECT_EQ(pe_char(2, 2), 'x');
  // The bars show the columns are being edited; line 1 is the field.
  EXPECT_EQ(cell_char(0, 2), 219);
  EXPECT_EQ(cell_char(24, 23), 219);
  EXPECT_EQ(attr_at(24, 23), Attr_Desktop);
  EXPECT_EQ(attr_at(2, 3), Attr_Select);
  EXPECT_EQ(attr_at(2, 2), Attr_Current);
}

TEST(KohWorkspace, TypedInputsAreReadAsNumbersAndClamped) {
  struct Case {
    const char* typed;
    float stored;
    const char* shown;
  };
  const Case cases[] = {
      {"abc", 0.0f, " 0.00000"}, {"12", 9.99999f, " 9.99999"},    {"-12", -9.99999f, "-9.99999"},
      {"nan", 0.0f, " 0.00000"}, {"-0.125", -0.125f, "-0.12500"},
  };
  for (const Case& c : cases) {
    Workspace w;
    koh_net.inputs[0].val = 0.5f;
    w.s.keys({key::F10});
    w.s.type(c.typed);
    w.s.keys({key::Enter});
    w.run({});
    EXPECT_FLOAT_EQ(koh_net.inputs[0].val, c.stored) << c.typed;
    EXPECT_EQ(text_at(2, 2, 8), c.shown) << c.typed;
  }
}

TEST(KohWorkspace, RightMovesInToIdToWeightsAndBackToIn) {
  Workspace w;
  w.s.keys({key::F10, key::Right});
  w.s.type("7");
  w.s.keys({key::Right});
  w.s.type("0.5");
  w.s.keys({key::Right});
  w.s.type("0.25");
  w.s.keys({key::Left});  // back from In to Weights
  w.run({});
  EXPECT_STREQ(koh_net.inputs[0].id.data(), "7");
  EXPECT_EQ(cursor_weights()[0], 0.5f);
  EXPECT_EQ(koh_net.inputs[0].val, 0.25f);
  EXPECT_EQ(attr_at(15, 2), Attr_Select);  // the Weights field is edited
  EXPECT_EQ(row_text(1), header(" 0.12500", 2, 2));
}

TEST(KohWorkspace, F3InTheWeightsColumnMasksAllThreeAndF4BringsThemBack) {
  Workspace w;
  koh_net.vector_line = 3;
  koh_net.inputs[3].val = 0.5f;
  w.run({key::F10, key::Right, key::Right, key::F3});
  EXPECT_EQ(koh_net.masked[3], 1);
  EXPECT_EQ(text_at(2, 5, 8), " -------");
  EXPECT_EQ(text_at(11, 5, 2), "- ");
  EXPECT_EQ(text_at(15, 5, 8), " -------");
  Workspace w2;
  koh_net.vector_line = 3;
  koh_net.inputs[3].val = 0.5f;
  koh_net.masked[3] = 1;
  w2.run({key::F10, key::F4});
  EXPECT_EQ(koh_net.masked[3], 0);
  EXPECT_EQ(text_at(2, 5, 8), " 0.50000");
  EXPECT_EQ(text_at(11, 5, 2), "4 ");
  EXPECT_EQ(text_at(15, 5, 8), " 0.00000");
}

TEST(KohWorkspace, TypingAValueThenF3StoresItThenMasks) {
  Workspace w;
  w.s.keys({key::F10});
  w.s.type("0.75");
  w.s.keys({key::F3});
  w.s.type("5");  // typing on a masked line changes nothing
  w.s.keys({key::Enter});
  w.run({});
  EXPECT_EQ(koh_net.inputs[0].val, 0.75f);
  EXPECT_EQ(koh_net.masked[0], 1);
  EXPECT_EQ(text_at(2, 2, 8), " -------");
}

TEST(KohWorkspace, F5MasksFromTheLineToTheEndAndTheLineStays) {
  Workspace w;
  koh_net.vector_line = 10;
  w.run({key::F10, key::F5, key::Esc});
  for (int k = 0; k < kKohLines; ++k) EXPECT_EQ(koh_net.masked[k], k >= 10 ? 1 : 0) << k;
  EXPECT_EQ(koh_net.vector_line, 10);
  EXPECT_EQ(text_at(11, 23, 2), "- ");
  EXPECT_EQ(text_at(11, 11, 2), "10");
  EXPECT_EQ(text_at(11, 12, 2), "- ");
  EXPECT_EQ(Fld_Avail, 0);
  Workspace w2;
  w2.run({key::F10, key::Esc, key::Esc});
  EXPECT_EQ(w2.returned, key::Esc);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(Fld_Avail, 0);
}

TEST(KohWorkspace, LeavingTheEditorClearsTheBarsAndKeepsTheLine) {
  Workspace w;
  w.run({key::F10, key::Down, key::Down, key::Up, key::PgDn, key::Down, key::Esc});
  EXPECT_EQ(koh_net.vector_line, 0);  // PgDn, then Down wraps to line 0
  EXPECT_EQ(cell_char(0, 2), ' ');
  EXPECT_EQ(cell_char(24, 23), ' ');
  EXPECT_EQ(pe_char(2, 2), '*');
  EXPECT_EQ(Fld_Avail, 0);
}

TEST(KohWorkspace, RecordKeysWithoutATableShowTheBoxAndChangeNothing) {
  for (uint16_t k : {key::CtrlLeft, key::CtrlRight}) {
    Workspace w;
    w.run({k});
    EXPECT_TRUE(find_text("No Database File is Loaded")) << k;
    EXPECT_EQ(koh_net.inputs[0].val, 0.0f);
  }
  Workspace w;
  EXPECT_EQ(w.run({key::F10, key::CtrlRight}), -1);
  EXPECT_TRUE(find_text("No Database File is Loaded"));
}

TEST(KohWorkspace, CtrlRightOnTheLastRecordGoesToRecordOneAndRefreshes) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.db_record = 4;
  koh_net.inputs[0].val = 1.0f;
  cursor_weights()[0] = 1.0f;  // (2, 2) wins on entry
  w.run({key::CtrlRight});
  EXPECT_EQ(app.db_record, 1);
  // Record 1 of the table: x1 = 0, x2 = 0, xor = 0; lines from 3 on name
  // fields the table lacks and are masked.
  EXPECT_EQ(text_at(2, 2, 8), " 0.00000");
  EXPECT_EQ(text_at(2, 4, 8), " 0.00000");
  EXPECT_EQ(text_at(2, 5, 8), " -------");
  EXPECT_EQ(text_at(15, 5, 8), " -------");
  EXPECT_NE(row_text(0).find("Rec-1 "), std::string::npos);
  // Every response is now 0.0: (0, 0) wins.
  EXPECT_EQ(koh_net.winner_row, 0);
  EXPECT_EQ(koh_net.winner_col, 0);
  EXPECT_EQ(pe_char(0, 0), 0xDB);
  EXPECT_EQ(pe_char(2, 2), '*');
}

TEST(KohWorkspace, AnEditedIdChoosesTheFieldAtTheNextRecordStep) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.db_record = 1;
  w.s.keys({key::F10, key::Right});
  w.s.type("3");
  w.s.keys({key::Down});
  w.s.type("0");
  w.s.keys({key::Down});
  w.s.type("ab");
  w.s.keys({key::CtrlRight});
  w.run({});
  EXPECT_EQ(app.db_record, 2);
  EXPECT_EQ(koh_net.masked[0], 0);
  EXPECT_EQ(koh_net.masked[1], 1);
  EXPECT_EQ(koh_net.masked[2], 1);
  EXPECT_EQ(koh_net.inputs[0].val, 1.0f);  // record 2's xor field
}

TEST(KohWorkspace, F6ShowsTheFeedingFieldsOverTheWeightsColumn) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  koh_net.masked[1] = 1;
  w.run({key::F6});
  EXPECT_EQ(text_at(15, 1, 10), "[ DB FLD ]");
  EXPECT_EQ(text_at(15, 2, 3), "X1 ");
  EXPECT_EQ(text_at(15, 3, 10), "----------");
  EXPECT_EQ(text_at(15, 4, 3), "XOR");
  EXPECT_EQ(pe_char(2, 2), 'x');
  Workspace w2;
  EXPECT_EQ(w2.run({key::F6, key::Esc}), -2);  // the closing key leaves
}

TEST(KohWorkspace, TheColumnEditorRunsCycleAndRandomizeThenGoesOnInTheSameColumn) {
  Workspace w;
  koh_net.neighborhood[0] = 0.5f;
  koh_net.inputs[0].val = 1.0f;
  w.s.keys({key::F10, key::Right, key::Right, key::F8});
  w.s.type("0.5");  // "0" answers Done and is then the editor's first key
  w.s.keys({key::Enter});
  w.run({});
  // One presentation moved (0, 0), the winner, halfway to the input; then
  // the Weights column was edited again.
  EXPECT_EQ(koh_net.grid[0][0].weights[0], 0.5f);
  EXPECT_EQ(cursor_weights()[0], 0.5f);
  EXPECT_EQ(row_text(24), kLegend);
  Workspace w2;
  w2.run({key::F10, key::AltR, key::Enter});  // Enter closes the box, then stays
  EXPECT_NE(koh_net.inputs[0].val, 0.0f);
  EXPECT_EQ(cell_char(0, 2), 219);  // still editing
  EXPECT_EQ(attr_at(2, 2), Attr_Select);
}

TEST(KohWorkspace, F2InTheEditorShowsTheNewWinner) {
  Workspace w;
  koh_net.grid[4][4].weights[0] = 1.0f;
  w.s.keys({key::F10});
  w.s.type("1");
  w.s.keys({key::F2});
  w.run({});
  EXPECT_EQ(koh_net.winner_row, 4);
  EXPECT_EQ(pe_char(4, 4), 0xDB);
  EXPECT_EQ(cell_char(0, 2), 219);
}

// A net file may hold a grid of the full storage, 22 x 50, larger than the
// dialogs allow: its frame falls below the last row, and nothing reads or
// writes past the screen.
TEST(KohWorkspace, AGridOfTheFullStorageNeverReachesPastTheScreen) {
  Workspace w;
  koh_net.rows = 22;
  koh_net.cols = 50;
  koh_net.cursor_row = 21;
  koh_net.cursor_col = 49;
  EXPECT_EQ(w.run({key::Down, key::Right}), -1);
  EXPECT_EQ(Win_Avail, 2);  // the full-screen window and the grid
}

// Leaving a field without typing keeps its value exactly, though its text
// shows it to five decimals only.
TEST(KohWorkspace, LeavingAFieldUntypedKeepsItsValueExactly) {
  Workspace w;
  koh_net.inputs[0].val = 0.615805f;
  cursor_weights()[1] = 0.615805f;
  cursor_weights()[2] = -284.158f;  // a net file may hold any value
  w.run({key::F10, key::Down, key::Up, key::Left, key::Down, key::Down, key::F2, key::Right, key::Esc});
  EXPECT_EQ(text_at(2, 2, 8), " 0.61580");
  EXPECT_EQ(text_at(15, 4, 8), "-284.157");  // the float below -284.158
  EXPECT_EQ(koh_net.inputs[0].val, 0.615805f);
  EXPECT_EQ(cursor_weights()[1], 0.615805f);
  EXPECT_EQ(cursor_weights()[2], -284.158f);
  // A value typed over it is still committed and clamped.
  Workspace typed;
  cursor_weights()[1] = 0.615805f;
  cursor_weights()[2] = -284.158f;
  typed.s.keys({key::F10, key::Left, key::Down, key::Down});
  typed.s.type("-284.158");
  typed.run({key::Up, key::Esc, key::Esc});
  EXPECT_EQ(cursor_weights()[2], -9.99999f);
  EXPECT_EQ(cursor_weights()[1], 0.615805f);
  // Home is no key of the column editor: pressed first it empties the
  // field, and leaving the field then commits 0.
  Workspace home;
  koh_net.inputs[0].val = 0.615805f;
  home.run({key::F10, key::Home, key::Down, key::Esc});
  EXPECT_EQ(koh_net.inputs[0].val, 0.0f);
}

// After a Trace from the Weights column the fields show the traced weights,
// so that moving on never writes the old ones back, and the editor goes on.
namespace {
// A 2 x 2 map whose cursor PE (0, 0) wins and alone learns, halfway.
void small_map_with_the_cursor_winning() {
  koh_net.rows = 2;
  koh_net.cols = 2;
  koh_net.cursor_row = 0;
  koh_net.cursor_col = 0;
  koh_net.neighborhood[0] = 0.5f;
  for (int line = 0; line < kKohLines; ++line) {
    koh_net.inputs[line].val = 1.0f;
    koh_net.grid[0][0].weights[line] = 0.5f;
  }
}
}  // namespace

TEST(KohWorkspace, ATraceInTheEditorShowsTheNewWeightsInItsFields) {
  Workspace w;
  small_map_with_the_cursor_winning();
  w.run({key::F10, key::Left, key::F7, key::Down, key::Down, key::Down});
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(koh_net.grid[0][0].weights[line], 0.75f) << line;
    EXPECT_EQ(text_at(15, line + 2, 8), " 0.75000") << line;
  }
  EXPECT_EQ(text_at(15, 23, 8), " 0.75000");
  EXPECT_EQ(attr_at(15, 5), Attr_Select);  // line 3 is being edited
  Workspace again;
  small_map_with_the_cursor_winning();
  again.s.keys({key::F10, key::Left, key::F7});
  again.s.type("0.25");  // the trace's key, then the editor's first key
  again.run({key::Down, key::F7, key::Up, key::Esc, key::Esc});
  EXPECT_EQ(koh_net.grid[0][0].weights[0], 0.625f);  // typed 0.25, traced once
  EXPECT_EQ(koh_net.grid[0][0].weights[1], 0.875f);  // traced twice
}
