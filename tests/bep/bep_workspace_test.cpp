// The BEP workspace through the scripted screen: its geometry and colours,
// editing, masks with their partners, moves, PE selection, records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "core/app_state.h"
#include "core/value_text.h"
#include "dbase/training_db.h"
#include "shell/standard_rnhb.h"
#include "shell/status_line.h"
#include "support/bep_screen_fixture.h"
#include "support/dbf_bytes.h"
#include "support/scripted.h"
#include "support/temp_dir.h"
#include "tui/fields.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;

namespace {
constexpr uint8_t kBackground = 0x1F, kCell = 0x0F, kHighlight = 0x2F, kKeyLine = 0x70;
const int kX[] = {2, 11, 15, 24, 28, 37, 41, 50, 54, 63, 67, 76};
const char kKeyLineText[] =
    " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Menu ^Arw-Rec  ";

// The title with the start-up names and no table.
const std::string kPlainTitle = std::string("  Back Error Propagation    Net-*.*         ") +
                                "     Dbf-*.DBF       " + std::string(15, ' ');

std::string cell(int row, int col) { return text_at(kX[col], row + 2, col % 2 == 0 ? 8 : 2); }
std::string cell_text(int row, int col) { return bep_net.cell_text[row][col].data(); }

// The workspace on the known net, run until the script runs out.
struct Workspace {
  Scripted s;
  uint16_t result = 0;
  Workspace() { set_known_bep_net(); }
  int run(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([&] { result = bep_workspace(); });
  }
};
}  // namespace

TEST(BepWorkspace, ScreenGeometryAndColours) {
  Workspace w;
  EXPECT_EQ(w.run({}), -1);
  EXPECT_EQ(row_text(0), kPlainTitle);
  EXPECT_TRUE(attr_run(0, 0, 80, kCell));
  EXPECT_EQ(row_text(1).substr(0, 73),
            "  In           Layer1       Layer2       Layer3       Layer4       Out   ");
  EXPECT_TRUE(attr_run(0, 1, 80, kKeyLine));
  EXPECT_EQ(row_text(24), kKeyLineText);
  EXPECT_TRUE(attr_run(0, 24, 80, kKeyLine));
  for (int row = 2; row <= 23; ++row) {
    for (int x : {10, 23, 36, 49, 62, 75}) {
      EXPECT_EQ(cell_char(x, row), 219) << x << "," << row;
      EXPECT_EQ(attr_at(x, row), kCell);
    }
    for (int x : {0, 1, 13, 14, 26, 27, 78, 79}) EXPECT_EQ(attr_at(x, row), kBackground) << x;
  }
  EXPECT_EQ(cell(3, 0), " 0.03000");
  EXPECT_EQ(cell(3, 1), "4 ");
  EXPECT_EQ(cell(3, 2), " 0.10030");  // weight 3 of the selected PE 0 of layer 1
  EXPECT_EQ(cell(3, 3), "D ");
  EXPECT_EQ(cell(3, 10), "-0.03000");
  EXPECT_EQ(cell(3, 11), "4 ");
  EXPECT_TRUE(attr_run(2, 2, 8, kHighlight));  // the cursor cell, being edited
  EXPECT_TRUE(attr_run(2, 3, 8, kCell));
  for (int col : {3, 5, 7, 9}) {
    EXPECT_TRUE(attr_run(kX[col], 2, 2, kHighlight)) << col;  // selected PE 0
    EXPECT_TRUE(attr_run(kX[col], 3, 2, kCell)) << col;
  }
  EXPECT_EQ(Win_Avail, 1);
  EXPECT_EQ(Fld_Avail, 1);  // the current cell's field only
}

TEST(BepWorkspace, MonochromeColours) {
  Workspace w;
  Mono_Mode = 1;
  w.run({});
  Mono_Mode = 0;
  EXPECT_EQ(attr_at(0, 2), 0x07);
  EXPECT_EQ(attr_at(0, 0), 0x0F);
  EXPECT_EQ(attr_at(10, 2), 0x07);
  EXPECT_EQ(attr_at(2, 2), 0x70);
  EXPECT_EQ(attr_at(0, 24), 0x07);
  EXPECT_EQ(attr_at(5, 1), 0x07);
}

TEST(BepWorkspace, TitleShowsTheRecordWhenATableIsLoaded) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.net_name = "xor.net";
  app.dbf_name = "xor.dbf";
  w.run({});
  EXPECT_EQ(row_text(0), "  Back Error Propagation    Net-XOR.NET          Dbf-XOR.DBF       Rec-1        ");
}

TEST(BepWorkspace, LongNamesKeepTheTitleOnItsLine) {
  Workspace w;
  app.net_name = "a_rather_long_net_name.net";
  w.run({});
  // The 12-character slot shows a cut name with a final "~".
  EXPECT_EQ(text_at(0, 0, 48), "  Back Error Propagation    Net-A_RATHER_LO~    ");
  EXPECT_EQ(cell_char(0, 1), ' ');
}

TEST(BepWorkspace, TypedValuesAreStoredAndShown) {
  struct Case {
    std::string typed;
    float stored;
    const char* shown;
  };
  const Case cases[] = {{"12", 9.9999f, " 9.99990"},       {"-10", -9.9999f, "-9.99990"},
                        {"0.5", 0.5f, " 0.50000"},         {"abc", 0.0f, " 0.00000"},
                        {"9.99999", 9.99999f, " 9.99999"}, {"1e400", 9.9999f, " 9.99990"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Workspace w;
    w.s.type(c.typed);
    w.run({key::Enter});
    EXPECT_EQ(bep_net.inputs[0].val, c.stored);
    EXPECT_EQ(cell_text(0, 0), c.shown);
    EXPECT_EQ(cell(0, 0), c.shown);
  }
}

TEST(BepWorkspace, TheFirstKeyReplacesTheCellText) {
  Workspace w;
  w.s.type("7");
  w.run({key::Down});
  EXPECT_EQ(bep_net.inputs[0].val, 7.0f);
  EXPECT_EQ(bep_run.cur_row, 1);
}

TEST(BepWorkspace, AWeightGoesToThePeShownInTheIdColumn) {
  Workspace w;
  bep_net.sel_row[5] = 4;  // layer 2 shows PE 4
  bep_rebuild_text(bep_net);
  bep_run.cur_row = 6;
  bep_run.cur_col = 4;
  w.s.type("-1.25");
  w.run({key::Enter});
  EXPECT_EQ(bep_net.pes[4][1].w[6], -1.25f);
  EXPECT_EQ(cell(6, 4), "-1.25000");
}

TEST(BepWorkspace, TypedIdsBecomeTheElementsIds) {
  Workspace w;
  bep_run.cur_col = 1;
  w.s.type("7");
  w.run({key::Right, key::Right, 'Q', key::Right, '3', '9', key::Down});
  EXPECT_STREQ(bep_net.inputs[0].id.data(), "7");
  EXPECT_STREQ(bep_net.pes[0][0].id.data(), "Q");
  EXPECT_EQ(bep_net.pes[0][1].w[0], 9.9999f);  // column 4 is a value: 39 is too large
  EXPECT_EQ(cell(0, 1), "7 ");
  EXPECT_EQ(cell(0, 3), "Q ");
}

TEST(BepWorkspace, EscWhileEditingDropsTheTextAndRestoresTheMenuScreen) {
  Workspace w;
  put_str(0, 0, "the menu screen", 0x07);
  w.s.type("3.5");
  EXPECT_EQ(w.run({key::Esc}), -2);
  EXPECT_EQ(w.result, key::Esc);
  EXPECT_EQ(bep_net.inputs[0].val, 0.0f);
  EXPECT_EQ(cell_text(0, 0), " 0.00000");
  EXPECT_EQ(text_at(0, 0, 15), "the menu screen");
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(Fld_Avail, 0);
  EXPECT_EQ(w.s.backend.cursor_row, 25);
}

// Browsing keeps a value whose text is no longer the value itself: a weight
// grown past 10 in training, a value with more decimals than the cell shows.
TEST(BepWorkspace, PassingThroughCellsKeepsTheirValuesExactly) {
  Workspace w;
  bep_net.inputs[0].val = -284.158f;
  bep_net.pes[0][0].w[0] = -284.158f;  // row 0 of the Layer1 weights
  bep_net.targets[1].val = 0.615805f;
  bep_rebuild_text(bep_net);
  bep_run.cur_col = 0;
  w.run({key::Right, key::Right, key::Down, key::End, key::Left, key::Up, key::Home});
  EXPECT_EQ(bep_net.inputs[0].val, -284.158f);
  EXPECT_EQ(bep_net.pes[0][0].w[0], -284.158f);
  EXPECT_EQ(bep_net.targets[1].val, 0.615805f);
  // The texts stay as they were shown: "%8.5f" cut to the cell.
  EXPECT_EQ(cell_text(0, 0), value_text(-284.158f).substr(0, 8));
  EXPECT_EQ(cell(0, 2), value_text(-284.158f).substr(0, 8));
  EXPECT_EQ(cell_text(1, 10), value_text(0.615805f));
  EXPECT_EQ(bep_run.cur_row, 0);
  EXPECT_EQ(bep_run.cur_col, 0);
}

// A mode key pressed first on an untouched cell leaves its value alone too.
TEST(BepWorkspace, AModeKeyOnAnUntouchedCellKeepsItsValue) {
  Workspace w;
  bep_net.inputs[0].val = 0.123456f;
  bep_rebuild_text(bep_net);
  w.run({key::F2, key::Esc});
  EXPECT_EQ(bep_net.inputs[0].val, 0.123456f);
}

// What was typed is committed as before, also over such a value; a
// Backspace counts as typing.
TEST(BepWorkspace, ATypedValueOverALargeOneIsStillCommittedAndClamped) {
  struct Case {
    std::string typed;
    float stored;
    const char* shown;
  };
  const Case cases[] = {{"-284.158", -9.9999f, "-9.99990"},
                        {"<BS>", -9.9999f, "-9.99990"},  // "-284.15" is still too large
                        {"0.5", 0.5f, " 0.50000"},
                        // Delete pressed first empties the field: that counts as typing.
                        {"<DEL>", 0.0f, " 0.00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Workspace w;
    bep_net.inputs[0].val = -284.158f;
    bep_rebuild_text(bep_net);
    if (c.typed == "<BS>")
      w.s.keys({key::Backspace});
    else if (c.typed == "<DEL>")
      w.s.keys({key::Delete});
    else
      w.s.type(c.typed);
    w.run({key::Right});
    EXPECT_EQ(bep_net.inputs[0].val, c.stored);
    EXPECT_EQ(cell_text(0, 0), c.shown);
    EXPECT_EQ(cell(0, 0), c.shown);
  }
}

// A table without records: Batch presents nothing and leaves record 0;
// the record keys then move to record 1 and the title follows.
TEST(BepWorkspace, TheTitleFollowsTheRecordAfterATableWithoutRecords) {
  TempDir dir;
  Workspace w;
  std::string path = write_table(dir, "empty.dbf", dbf_bytes({{"X", 'N', 8, 3}}, {}));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  app.dbf_name = "empty.dbf";
  w.run({key::F9, key::Down});
  EXPECT_EQ(app.db_record, 0);
  EXPECT_EQ(text_at(67, 0, 6), "Rec-0 ");
  w.run({key::CtrlRight, key::Down});
  EXPECT_EQ(app.db_record, 1);
  EXPECT_EQ(text_at(67, 0, 6), "Rec-1 ");
}

// The empty ID texts decide the IDs. The values their re-commit unmasks
// show their data, as every unmasked cell does.
TEST(BepWorkspace, OpeningAfterTheDefaultsShowsBlankIdsAndEmptiesTheIds) {
  Scripted s;
  bep_run.cur_row = bep_run.cur_col = 0;
  EXPECT_EQ(s.run([] { bep_workspace(); }), -1);
  for (int col : {1, 3, 5, 7, 9, 11}) EXPECT_EQ(cell(3, col), "  ") << col;
  EXPECT_EQ(cell(3, 0), " 0.00000");
  EXPECT_EQ(cell_text(3, 0), " 0.00000");
  for (int r = 0; r < kBepRows; ++r) {
    EXPECT_STREQ(bep_net.inputs[r].id.data(), "");
    EXPECT_STREQ(bep_net.targets[r].id.data(), "");
  }
}

TEST(BepWorkspace, MaskingAnInputIdMasksItsRowAndAnyOfTheThreeUnmasks) {
  for (int unmask_col : {0, 1, 2}) {
    SCOPED_TRACE(unmask_col);
    Workspace w;
    bep_run.cur_row = 5;
    bep_run.cur_col = 1;
    std::vector<uint16_t> keys = {key::F3, key::Down, key::Up};
    w.run(keys);
    EXPECT_EQ(cell(5, 0), " -------");
    EXPECT_EQ(cell(5, 1), "- ");
    EXPECT_EQ(cell(5, 2), " -------");
    EXPECT_EQ(bep_net.cell_mask[5][2], 1);
    Workspace again;  // the same net, masks kept: unmask from another cell
    bep_net.cell_mask[5][0] = bep_net.cell_mask[5][1] = bep_net.cell_mask[5][2] = 1;
    bep_rebuild_text(bep_net);
    bep_run.cur_row = 5;
    bep_run.cur_col = static_cast<int16_t>(unmask_col);
    again.run({key::F4});
    EXPECT_EQ(cell(5, 0), " 0.05000");
    EXPECT_EQ(cell(5, 1), "6 ");
    EXPECT_EQ(cell(5, 2), " 0.10050");
    for (int c = 0; c <= 2; ++c) EXPECT_EQ(bep_net.cell_mask[5][c], 0);
  }
}

TEST(BepWorkspace, MasksSpreadBetweenALayersIdsAndTheNextLayersWeights) {
  Workspace w;
  bep_run.cur_row = 2;
  bep_run.cur_col = 5;  // ID of PE 2 of layer 2
  w.run({key::F3, key::Down, key::Right, key::F3, key::Down});
  EXPECT_EQ(cell(2, 6), " -------");  // weight row 2 of layer 3
  EXPECT_EQ(bep_net.cell_mask[2][6], 1);
  // Then weight row 3 of layer 3 masks the ID of PE 3 of layer 2.
  EXPECT_EQ(bep_net.cell_mask[3][6], 1);
  EXPECT_EQ(bep_net.cell_mask[3][5], 1);
  EXPECT_EQ(cell(3, 5), "- ");
}

TEST(BepWorkspace, AnOutCellMasksTheIdOfTheLastEnabledLayer) {
  {
    Workspace w;
    bep_run.cur_row = 7;
    bep_run.cur_col = 10;
    w.run({key::F3});
    EXPECT_EQ(cell(7, 9), "- ");
    EXPECT_EQ(cell(7, 11), "- ");
    EXPECT_EQ(bep_net.cell_mask[7][7], 0);
  }
  {
    Workspace w;
    bep_net.layer_off[3] = 1;
    bep_net.last_layer = 2;
    bep_rebuild_text(bep_net);
    bep_run.cur_row = 7;
    bep_run.cur_col = 9;
    w.run({key::Right, key::F3});
    EXPECT_EQ(cell(7, 7), "- ");
    EXPECT_EQ(bep_net.cell_mask[7][7], 1);
    EXPECT_EQ(cell(7, 9), "..");  // the disabled layer keeps its dots
    // And conversely: unmasking the layer 3 ID unmasks the Out cells.
  }
  {
    Workspace w;
    bep_net.cell_mask[8][10] = bep_net.cell_mask[8][11] = bep_net.cell_mask[8][9] = 1;
    bep_rebuild_text(bep_net);
    bep_run.cur_row = 8;
    bep_run.cur_col = 9;
    w.run({key::F4});
    EXPECT_EQ(cell(8, 10), "-0.08000");
    EXPECT_EQ(cell(8, 11), "9 ");
  }
}

TEST(BepWorkspace, EditsInADisabledLayerAreIgnored) {
  Workspace w;
  bep_net.layer_off[3] = 1;
  bep_net.last_layer = 2;
  bep_rebuild_text(bep_net);
  bep_run.cur_col = 8;
  w.s.type("5");
  w.run({key::Enter, key::F3});
  EXPECT_EQ(cell(0, 8), " .......");
  EXPECT_EQ(bep_net.pes[0][3].w[0], 0.4f);
  EXPECT_EQ(bep_net.cell_mask[0][8], 0);
}

TEST(BepWorkspace, ClearDownMasksTheCellAndEveryCellBelow) {
  Workspace w;
  bep_run.cur_row = 19;
  bep_run.cur_col = 0;
  w.run({key::F5});
  EXPECT_EQ(bep_run.cur_row, 19);
  EXPECT_EQ(cell(18, 0), " 0.18000");
  for (int r = 19; r < kBepRows; ++r) {
    EXPECT_EQ(cell(r, 0), " -------") << r;
    EXPECT_EQ(cell(r, 1), "- ") << r;
    EXPECT_EQ(cell(r, 2), " -------") << r;
  }
}

TEST(BepWorkspace, CursorKeysMoveAndWrap) {
  struct Case {
    int row, col;
    std::vector<uint16_t> keys;
    int to_row, to_col;
  };
  const Case cases[] = {
      {0, 0, {key::Up}, 21, 0},
      {21, 0, {key::Down}, 0, 0},
      {3, 11, {key::Right}, 3, 0},
      {3, 0, {key::Left}, 3, 11},
      {5, 6, {key::Home}, 5, 0},
      {5, 6, {key::End}, 5, 11},
      {9, 4, {key::PgUp}, 0, 4},
      {9, 4, {key::PgDn}, 21, 4},
      {0, 0, {key::Down, key::Right, key::Right}, 1, 2},
  };
  for (const Case& c : cases) {
    Workspace w;
    bep_run.cur_row = static_cast<int16_t>(c.row);
    bep_run.cur_col = static_cast<int16_t>(c.col);
    w.run(c.keys);
    EXPECT_EQ(bep_run.cur_row, c.to_row) << c.row << "," << c.col;
    EXPECT_EQ(bep_run.cur_col, c.to_col) << c.row << "," << c.col;
    EXPECT_TRUE(attr_run(kX[c.to_col], c.to_row + 2, c.to_col % 2 ? 2 : 8, kHighlight));
  }
}

TEST(BepWorkspace, EnterOnALayerIdChoosesThePeWhoseWeightsAreShown) {
  Workspace w;
  bep_run.cur_row = 0;
  bep_run.cur_col = 3;
  w.run({key::Enter, key::Enter});
  // The first Enter was on the PE already shown: down one row. The second
  // chose PE 1, whose weights now fill column 2; the cursor stays.
  EXPECT_EQ(bep_net.sel_row[3], 1);
  EXPECT_EQ(bep_run.cur_row, 1);
  EXPECT_EQ(cell(0, 2), " 0.11000");
  EXPECT_EQ(cell(21, 2), " 0.11210");
  EXPECT_EQ(cell_text(21, 2), " 0.11210");
  EXPECT_TRUE(attr_run(24, 2, 2, kCell));
  EXPECT_TRUE(attr_run(24, 3, 2, kHighlight));
}

TEST(BepWorkspace, EnterShowsMaskedWeightsAsHyphensAndWrapsAtTheBottom) {
  Workspace w;
  bep_run.cur_row = 21;
  bep_run.cur_col = 3;
  bep_net.sel_row[3] = 21;
  w.run({key::Enter});
  EXPECT_EQ(bep_run.cur_row, 0);  // already shown: down from 21 to 0
  EXPECT_EQ(bep_net.sel_row[3], 21);
  Workspace again;
  // Masked with its partners, or the opening re-commit would unmask it.
  for (int c = 0; c <= 2; ++c) bep_net.cell_mask[4][c] = 1;
  bep_rebuild_text(bep_net);
  bep_run.cur_row = 2;
  bep_run.cur_col = 3;
  again.run({key::Enter});
  EXPECT_EQ(cell(4, 2), " -------");
  EXPECT_EQ(cell(5, 2), " 0.12050");
}

TEST(BepWorkspace, EnterOnAMaskedCellDoesNothing) {
  Workspace w;
  bep_net.cell_mask[2][3] = 1;
  bep_rebuild_text(bep_net);
  bep_run.cur_row = 2;
  bep_run.cur_col = 3;
  w.run({key::Enter});
  EXPECT_EQ(bep_run.cur_row, 2);
  EXPECT_EQ(bep_net.sel_row[3], 0);
}

TEST(BepWorkspace, WithoutATableF9AndTheRecordKeysSayNoDatabaseIsLoaded) {
  {
    Workspace w;
    w.run({key::F9});
    EXPECT_TRUE(find_text("No Database File is Loaded..."));
  }
  {
    // F9's message takes the key that closes it.
    Workspace w;
    w.run({key::F9, '5'});
    EXPECT_FALSE(find_text("No Database File is Loaded"));
    EXPECT_EQ(cell(0, 0), " 0.00000");
    EXPECT_EQ(w.s.run([] {}), -2);
  }
  for (uint16_t k : {key::CtrlLeft, key::CtrlRight}) {
    // The record keys leave it for the next read.
    Workspace w;
    w.run({k, '5', key::Enter});
    EXPECT_EQ(bep_net.inputs[0].val, 5.0f);
    EXPECT_EQ(app.db_record, 1);
  }
}

TEST(BepWorkspace, CtrlArrowsStepTheRecordsAndShowTheResponse) {
  Workspace w;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  bep_net.inputs[0].id = IdText{'1'};
  bep_net.inputs[1].id = IdText{'2'};
  bep_rebuild_text(bep_net);
  w.run({key::CtrlLeft});  // record 1 back to record 4
  EXPECT_EQ(app.db_record, 4);
  EXPECT_TRUE(find_text("[ PE Out ]"));
  EXPECT_EQ(text_at(67, 0, 6), "Rec-4 ");
  EXPECT_EQ(cell(0, 0), " 1.00000");  // x1 of record 4 is 1
  EXPECT_EQ(bep_net.step_layer, -1);
  Workspace again;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.db_record = 4;
  again.run({key::CtrlRight});  // from the last record to record 1
  EXPECT_EQ(app.db_record, 1);
  EXPECT_TRUE(find_text("[ PE Out ]"));
  EXPECT_EQ(text_at(67, 0, 6), "Rec-1 ");
}

TEST(BepWorkspace, SeeShowsTheFieldsOrTheOutputsOfTheLayer) {
  {
    Workspace w;
    w.run({key::F6});
    EXPECT_EQ(text_at(16, 1, 10), "[ DB FLD ]");
  }
  {
    Workspace w;
    bep_run.cur_col = 11;
    w.run({key::F6});
    EXPECT_EQ(text_at(55, 1, 10), "[ DB FLD ]");
  }
  {
    Workspace w;
    bep_run.cur_col = 4;  // layer 2: its outputs over the Layer3 columns
    bep_net.pes[3][1].out = 0.25f;
    w.run({key::F6});
    EXPECT_EQ(text_at(42, 1, 10), "[ PE Out ]");
    EXPECT_EQ(text_at(43, 5, 8), " 0.25000");
  }
  {
    Workspace w;
    bep_net.layer_off[2] = bep_net.layer_off[3] = 1;
    bep_net.last_layer = 1;
    bep_rebuild_text(bep_net);
    bep_run.cur_col = 6;
    w.run({key::F6});
    EXPECT_FALSE(find_text("[ PE Out ]"));
  }
}

TEST(BepWorkspace, F10RunsTheLayerBarAndF10LeavesIt) {
  Workspace w;
  w.run({key::F10});
  EXPECT_TRUE(find_text("Randomize"));
  EXPECT_EQ(Win_Avail, 3);  // the workspace, the bar, its pull-down
  Workspace again;
  again.run({key::F10, key::F10, '2', key::Enter});
  EXPECT_FALSE(find_text("Randomize"));
  EXPECT_EQ(bep_net.inputs[0].val, 2.0f);
  EXPECT_TRUE(attr_run(0, 1, 80, kKeyLine));
}

TEST(BepStandard, RebuildsAStandardNetAndClosesTheTable) {
  Scripted s;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.paradigm = 0;
  bep_run.cur_row = bep_run.cur_col = 0;
  s.keys({key::F9});
  EXPECT_EQ(s.run([] { bep_standard(); }), -1);
  EXPECT_EQ(app.db_open, 0);
  EXPECT_EQ(app.paradigm, -1);
  EXPECT_EQ(row_text(0), kPlainTitle);
  EXPECT_TRUE(find_text("No Database File is Loaded..."));
  EXPECT_EQ(cell(0, 1), "1 ");
  EXPECT_EQ(cell(21, 11), "22");
  EXPECT_EQ(cell(0, 3), "A ");
  EXPECT_STREQ(bep_net.pes[0][3].id.data(), "A");
  EXPECT_EQ(bep_run.quiet_run, 0);
  EXPECT_FALSE(find_text("Crunching"));
  // Randomized, then normalized: every PE's weights have unit length.
  double sum = 0.0;
  for (float v : bep_net.pes[0][0].w) sum += static_cast<double>(v) * v;
  EXPECT_NEAR(sum, 1.0, 1e-5);
}

TEST(BepStandard, ShowsNoNetOnTheStatusLineAfterwards) {
  Scripted s;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  app.paradigm = 0;
  s.keys({key::Esc});
  s.run([] { bep_standard(); });
  status_line();
  EXPECT_NE(row_text(24).find("No Net-*.*"), std::string::npos) << row_text(24);
  EXPECT_NE(row_text(24).find("Dbf-*.DBF"), std::string::npos);
}

TEST(BepWorkspace, AltRRandomizesEverythingAndTheSheetIsRebuilt) {
  Workspace w;
  bep_net.rnd_ratio = 1.0f;
  w.run({key::AltR, key::Down});
  EXPECT_FALSE(find_text("Press Any Key"));
  EXPECT_EQ(bep_run.cur_row, 1);  // the message's key moved the cursor
  EXPECT_NE(bep_net.inputs[0].val, 0.0f);
  EXPECT_EQ(cell(0, 0), value_text(bep_net.inputs[0].val));
  EXPECT_EQ(cell(5, 4), value_text(bep_net.pes[0][1].w[5]));
  EXPECT_EQ(row_text(1).substr(67, 3), "Out");  // the bar now points at Out
}

TEST(BepWorkspace, ALayerCommandOfTheBarRebuildsTheSheet) {
  Workspace w;
  bep_run.menu_layer = 4;  // Layer4
  // F10 opens the Layer4 menu at once; D disables the layer; its message's
  // key is taken by the menu, F10 leaves the menu and then the bar.
  w.run({key::F10, 'D', key::Right, key::F10});
  EXPECT_EQ(bep_net.layer_off[3], 1);
  EXPECT_EQ(cell(0, 8), " .......");
  EXPECT_EQ(cell(0, 9), "..");
  EXPECT_EQ(Win_Avail, 1);
}
