// The BEP simulation modes on the workspace screen: their windows, their
// messages, polling the keyboard, and where the step state is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bep/bep_cells.h"
#include "bep/bep_screen.h"
#include "bep/bep_session.h"
#include "bep/bep_workspace.h"
#include "core/app_state.h"
#include "core/value_text.h"
#include "dbase/training_db.h"
#include "platform/script_backend.h"
#include "support/batch_screens.h"
#include "support/bep_screen_fixture.h"
#include "support/dbf_bytes.h"
#include "support/row_watch.h"
#include "support/scripted.h"
#include "tui/screen.h"
#include "tui/windows.h"

using namespace testing_support;
using platform::kNoKeyYet;

namespace {
constexpr uint8_t kCell = 0x0F, kHighlight = 0x2F;
const char kKeyLineText[] =
    " F2-Rsp F3-Mask F4-Show F5-ClrDn F6-See F7-Trc F8-Cyc F9-Bat F10-Menu ^Arw-Rec  ";

// Only the last layer enabled of those below n.
void enable_layers(int n) {
  for (int L = 0; L < kBepLayers; ++L) bep_net.layer_off[L] = L < n ? 0 : 1;
  bep_net.last_layer = static_cast<int16_t>(n - 1);
  bep_rebuild_text(bep_net);
}

// A framed run window with this title whose left frame column is left.
void expect_window(const char* title, int left) {
  EXPECT_EQ(cell_char(left, 1), 0xDA) << title << " at " << left;
  EXPECT_EQ(cell_char(left + 11, 24), 0xD9) << title << " at " << left;
  EXPECT_EQ(text_at(left + 1, 1, 10), title) << left;
  EXPECT_EQ(attr_at(left, 1), kHighlight);
}

struct Modes {
  Scripted s;
  Modes() {
    set_known_bep_net();
    watch_key_reads();
  }
  int run(std::vector<uint16_t> keys) {
    for (uint16_t k : keys) s.keys({k});
    return s.run([] { bep_workspace(); });
  }
};
}  // namespace

TEST(BepModes, RespondShowsTheOutputLayerInThePeOutWindow) {
  Modes m;
  bep_net.cell_mask[5][9] = bep_net.cell_mask[5][10] = bep_net.cell_mask[5][11] = 1;
  bep_rebuild_text(bep_net);
  m.run({key::F2});
  expect_window("[ PE Out ]", 54);  // over the Layer4 columns, no shift
  for (int i = 0; i < kBepRows; ++i) {
    std::string expected = i == 5 ? " -------" : value_text(bep_net.pes[i][3].out);
    EXPECT_EQ(text_at(56, i + 2, 8), expected) << i;
    EXPECT_TRUE(attr_run(55, i + 2, 10, kHighlight));
  }
  EXPECT_EQ(bep_net.step_layer, -1);
  EXPECT_EQ(bep_net.step_dir, 1);
}

TEST(BepModes, RespondChangesNoWeightAndTheClosingKeyActs) {
  Modes m;
  auto before = bep_net.pes;
  m.run({key::F2, key::Down});
  EXPECT_FALSE(find_text("[ PE Out ]"));
  EXPECT_EQ(row_text(24), kKeyLineText);
  EXPECT_EQ(bep_run.cur_row, 1);
  for (int r = 0; r < kBepRows; ++r)
    for (int L = 0; L < kBepLayers; ++L) EXPECT_EQ(bep_net.pes[r][L].w, before[r][L].w);
}

TEST(BepModes, RespondOfOneLayerShowsItOverTheLayer2Columns) {
  Modes m;
  enable_layers(1);
  m.run({key::F2});
  expect_window("[ PE Out ]", 28);
  EXPECT_EQ(text_at(30, 2, 8), value_text(bep_net.pes[0][0].out));
}

TEST(BepModes, TraceShowsEachStepOfASweep) {
  struct Step {
    const char* title;
    int left;
  };
  // Forward over layers 0..3, then backward from 3 to 0.
  const Step steps[] = {{"[ PE Out ]", 28}, {"[ PE Out ]", 41}, {"[ PE Out ]", 54}, {"[ PE Out ]", 67},
                        {"[ Change ]", 67}, {"[ Change ]", 54}, {"[ Change ]", 41}, {"[ Change ]", 28}};
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Modes m;
    bep_net.sel_row[9] = 3;
    m.run(std::vector<uint16_t>(n, key::F7));
    expect_window(steps[n - 1].title, steps[n - 1].left);
    // The window's frame runs down to row 24 as well.
    EXPECT_EQ(text_at(0, 24, 28), padded_row("  Trace...").substr(0, 28));
    EXPECT_TRUE(attr_run(0, 24, 10, kHighlight));
    EXPECT_TRUE(attr_run(10, 24, 18, kCell));
    EXPECT_EQ(Win_Avail, 2);
  }
}

TEST(BepModes, TraceWindowsShowTheNewOutputsAndTheChangedWeights) {
  {
    Modes m;
    m.run({key::F7, key::F7});  // the forward step of layer 1
    for (int i : {0, 7, 21}) EXPECT_EQ(text_at(43, i + 2, 8), value_text(bep_net.pes[i][1].out));
  }
  {
    Modes m;
    bep_net.sel_row[9] = 3;
    bep_net.cell_mask[6][8] = bep_net.cell_mask[6][7] = 1;
    bep_rebuild_text(bep_net);
    float before = bep_net.pes[3][3].w[0];
    m.run(std::vector<uint16_t>(5, key::F7));  // the output layer's update
    EXPECT_NE(bep_net.pes[3][3].w[0], before);
    EXPECT_EQ(text_at(69, 2, 8), value_text(bep_net.pes[3][3].w[0]));
    EXPECT_EQ(text_at(69, 8, 8), " -------");
    EXPECT_EQ(text_at(67, 5, 2), "->");  // on the border, at the shown PE
  }
}

TEST(BepModes, EightTracesMakeASweepAndTheNextStartsForward) {
  Modes m;
  m.run(std::vector<uint16_t>(9, key::F7));
  expect_window("[ PE Out ]", 28);
  EXPECT_EQ(bep_net.step_layer, 0);
  EXPECT_EQ(bep_net.step_dir, 1);
  Modes done;
  done.run({key::F7, key::F7, key::F7, key::F7, key::F7, key::F7, key::F7, key::F7, key::Down});
  EXPECT_EQ(bep_net.step_layer, -1);
  EXPECT_EQ(bep_net.step_dir, 1);
  EXPECT_EQ(row_text(24), kKeyLineText);
  EXPECT_EQ(Win_Avail, 1);
}

TEST(BepModes, WithOneLayerASweepIsTwoTraces) {
  Modes m;
  enable_layers(1);
  m.run({key::F7, key::F7});
  expect_window("[ Change ]", 28);
  Modes done;
  enable_layers(1);
  done.run({key::F7, key::F7, key::Down});
  EXPECT_EQ(bep_net.step_layer, -1);
}

TEST(BepModes, EscInATraceWindowClosesItAndLeavesTheWorkspace) {
  Modes m;
  EXPECT_EQ(m.run({key::F7, key::Esc}), -2);
  EXPECT_EQ(Win_Avail, 0);
  EXPECT_EQ(bep_net.step_layer, 0);
}

TEST(BepModes, CycleOfOneSweepShowsItsPassThenDoneAndTheResponse) {
  Modes m;
  bep_net.batch_cycle = 1;
  m.run({key::F8});
  EXPECT_EQ(text_at(0, 24, 54), padded_row("  Cycle Done... ").substr(0, 54));
  EXPECT_TRUE(attr_run(0, 24, 16, kHighlight));
  expect_window("[ PE Out ]", 54);
  EXPECT_EQ(Win_Avail, 2);  // the response window alone over the workspace
  EXPECT_EQ(bep_net.step_layer, -1);
  EXPECT_EQ(bep_net.step_dir, 1);
  EXPECT_EQ(text_at(56, 2, 8), value_text(bep_net.pes[0][3].out));
}

// The message of the last pass gives way to the Done message at once; the
// others stand while the next pass runs.
TEST(BepModes, CycleCountsItsPasses) {
  Modes m;
  bep_net.batch_cycle = 3;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 30, kNoKeyYet);  // the run's 24 polls see nothing
  keys.push_back(key::Down);
  m.run(keys);
  std::vector<std::string> passes;
  for (const std::string& row : changes(seen_rows))
    if (row.find("Pass") != std::string::npos) passes.push_back(row.substr(0, 20));
  EXPECT_EQ(passes, (std::vector<std::string>{"  Pass: 1 -> 3      ", "  Pass: 2 -> 3      "}));
  EXPECT_EQ(row_text(24), kKeyLineText);  // the response's key closed it
  EXPECT_EQ(bep_run.cur_row, 1);
}

TEST(BepModes, AKeyStopsACycleAndIsTaken) {
  Modes m;
  bep_net.batch_cycle = 1000;
  auto before = bep_net.pes;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 20, kNoKeyYet);  // two sweeps and half a third
  keys.push_back('9');
  EXPECT_EQ(m.run(keys), -1);
  EXPECT_FALSE(was_seen("Cycle Done"));
  EXPECT_FALSE(find_text("[ PE Out ]"));
  EXPECT_EQ(Win_Avail, 1);
  EXPECT_EQ(text_at(2, 2, 8), " 0.00000");  // the key was not typed
  EXPECT_EQ(row_text(24), kKeyLineText);    // every cell redrawn
  EXPECT_NE(bep_net.pes[0][3].w, before[0][3].w);
  // Cut off after the backward step of layer 3, one layer below it.
  EXPECT_EQ(bep_net.step_layer, 2);
  EXPECT_EQ(bep_net.step_dir, 1);
}

TEST(BepModes, AfterAnInterruptedCycleTraceStartsWithAForwardStep) {
  Modes m;
  bep_net.batch_cycle = 1000;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 4, kNoKeyYet);  // cut off after the output update
  keys.push_back('9');
  keys.push_back(key::F7);
  m.run(keys);
  expect_window("[ PE Out ]", 67);
  EXPECT_EQ(bep_net.step_layer, 3);
  EXPECT_EQ(bep_net.step_dir, 1);
}

TEST(BepModes, TheKeyThatClosesHelpDuringACycleStopsItAndIsTaken) {
  Modes m;
  bep_net.batch_cycle = 1000;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 5, kNoKeyYet);
  for (uint16_t k : {key::F1, key::Esc, uint16_t{'7'}, key::Enter}) keys.push_back(k);
  m.run(keys);
  EXPECT_FALSE(was_seen("Cycle Done"));
  EXPECT_EQ(bep_net.inputs[0].val, 7.0f);  // the key after it reached the sheet
  EXPECT_EQ(Win_Avail, 1);
}

TEST(BepModes, BatchPresentsTheRecordsInOrderAndCountsThem) {
  Modes m;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  bep_net.batch_dbase = 2;
  m.run({key::F9});
  std::vector<std::string> counts;
  for (const std::string& row : changes(seen_rows))
    if (row.find("Dbase Batch:") != std::string::npos) counts.push_back(row.substr(0, 23));
  std::vector<std::string> expected;
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 1; r <= 4; ++r) expected.push_back("  Dbase Batch: " + std::to_string(r) + " -> 2  ");
  EXPECT_EQ(counts, expected);
  std::vector<int> records;
  for (int r : changes(seen_records))
    if (r != 0) records.push_back(r);
  EXPECT_EQ(records, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
  EXPECT_EQ(text_at(0, 24, 54), padded_row("  Dbase Batch Done... ").substr(0, 54));
  expect_window("[ PE Out ]", 54);
  EXPECT_EQ(app.db_record, 4);
  EXPECT_EQ(text_at(67, 0, 6), "Rec-4 ");
}

TEST(BepModes, BatchShowsEachRecordInTheInAndOutColumns) {
  Modes m;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  bep_net.batch_dbase = 1;
  std::vector<uint16_t> keys = {key::F9};
  keys.insert(keys.end(), 40, kNoKeyYet);  // the run's 32 polls see nothing
  keys.push_back(key::Down);
  m.run(keys);
  // Record 4 of the table: x1 = 1, x2 = 1, xor = 0; the other rows use
  // field numbers the table lacks, so they are masked.
  EXPECT_EQ(text_at(2, 2, 8), " 1.00000");
  EXPECT_EQ(text_at(2, 3, 8), " 1.00000");
  EXPECT_EQ(text_at(2, 5, 8), " -------");
  EXPECT_EQ(text_at(67, 4, 8), " 0.00000");
  EXPECT_EQ(text_at(67, 5, 8), " -------");
}

namespace {
// A batch with a frame due at every due_every-th record (never at 0): the
// screens it showed, and the cells it left.
// due_every -1: drawn at every record.
BatchScreens batch_screens(int due_every, const std::vector<uint16_t>& keys) {
  Modes m;
  keep_frames(m.s.backend, due_every);
  EXPECT_EQ(do_load_in(xor_table().c_str()), 1);
  bep_net.batch_dbase = 5;
  m.run(keys);
  return screens_shown(m.s.backend);
}

}  // namespace

// Drawn only for frames, a batch shows in each frame, at each wait for a key
// and at its end what drawing after every record shows: run to its end,
// stopped by a key, and with the help opened in the middle.
TEST(BepModes, BatchDrawnForFramesShowsWhatDrawingEveryRecordShows) {
  expect_frames_as_every_step(
      batch_screens,
      {batch_keys(0, {}), batch_keys(30, {'9'}), batch_keys(45, {key::F1, key::Esc, '7', key::Enter})},
      {0, 1, 3, 7});
}

namespace {
// A cycle of 12 passes with a frame due at every due_every-th pass, as
// batch_screens.
BatchScreens cycle_screens(int due_every, const std::vector<uint16_t>& keys) {
  Modes m;
  keep_frames(m.s.backend, due_every);
  bep_net.batch_cycle = 12;
  m.run(keys);
  return screens_shown(m.s.backend);
}
}  // namespace

// The same for a cycle, whose outputs and pass counter wait for a frame.
TEST(BepModes, CycleDrawnForFramesShowsWhatDrawingEveryPassShows) {
  expect_frames_as_every_step(cycle_screens,
                              {batch_keys(0, {}, key::F8), batch_keys(30, {'9'}, key::F8),
                               batch_keys(45, {key::F1, key::Esc, '7', key::Enter}, key::F8)},
                              {0, 1, 3, 7});
}

TEST(BepModes, ABatchOfMoreThan32767PresentationsRunsToItsEnd) {
  Modes m;
  Before_Key_Hook = nullptr;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  enable_layers(1);
  bep_net.batch_dbase = 8192;  // 32,768 records presented
  m.run({key::F9});
  EXPECT_EQ(text_at(0, 24, 28), padded_row("  Dbase Batch Done... ").substr(0, 28));
  EXPECT_EQ(app.db_record, 4);
}

TEST(BepModes, ABatchOverATableOf100000RecordsEndsOnItsLastRecord) {
  Modes m;
  Before_Key_Hook = nullptr;
  TempDir dir;
  std::string path = write_table(dir, "large.dbf", dbf_bytes({{"N", 'N', 6}}, numbered_records(100000, 6)));
  ASSERT_EQ(do_load_in(path.c_str()), 1);
  enable_layers(1);
  bep_net.batch_dbase = 1;
  m.run({key::F9});
  EXPECT_EQ(text_at(0, 24, 22), "  Dbase Batch Done... ");
  EXPECT_EQ(app.db_record, 100000);
  EXPECT_EQ(text_at(67, 0, 13), "Rec-100000   ");
  EXPECT_EQ(text_at(2, 2, 8), "100000.0");  // its own number, cut to the cell
  // The title's slot holds nine digits.
  bep_draw_title_at(999999999);
  EXPECT_EQ(text_at(67, 0, 13), "Rec-999999999");
}

TEST(BepModes, AKeyStopsABatchAndIsTaken) {
  Modes m;
  ASSERT_EQ(do_load_in(xor_table().c_str()), 1);
  bep_net.batch_dbase = 100;
  std::vector<uint16_t> keys = {key::F9};
  keys.insert(keys.end(), 20, kNoKeyYet);
  keys.push_back('9');
  m.run(keys);
  EXPECT_FALSE(was_seen("Dbase Batch Done"));
  EXPECT_EQ(app.db_record, 3);  // 8 steps a record: cut off in the third
  EXPECT_EQ(Win_Avail, 1);
  EXPECT_EQ(row_text(24), kKeyLineText);
}

TEST(BepModes, AltXDuringACycleQuits) {
  Modes m;
  bep_net.batch_cycle = 1000;
  std::vector<uint16_t> keys = {key::F8};
  keys.insert(keys.end(), 3, kNoKeyYet);
  keys.push_back(key::AltX);
  EXPECT_EQ(m.run(keys), 0);
}
